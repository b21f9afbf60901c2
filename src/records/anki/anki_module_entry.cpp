// liblirvanto-anki.so's one exported symbol.

#include "records/anki/apkg_writer.h"

// C linkage keeps the symbol unmangled for a lookup by name; both pointers must be non-null.
extern "C" __attribute__((visibility("default"))) void lirvanto_anki_write_package(
    const lirvanto::anki::PackageJob* job, lirvanto::anki::PackageOutcome* outcome) {
    *outcome = lirvanto::anki::write_package(*job);
}
