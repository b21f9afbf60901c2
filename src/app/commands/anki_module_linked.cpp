// The Anki writer linked into the program: for the tests and the benchmarks.

#include "app/commands/anki_module.h"

namespace lirvanto {

anki::PackageOutcome write_anki_package(const anki::PackageJob& job) {
    return anki::write_package(job);
}

}  // namespace lirvanto
