#pragma once

#include "records/anki/apkg_writer.h"

namespace lirvanto {

// Writes the package through the Anki module, which brings SQLite, libzip and OpenSSL into
// the process only now; a module that cannot be loaded gives an internal error.
anki::PackageOutcome write_anki_package(const anki::PackageJob& job);

}  // namespace lirvanto
