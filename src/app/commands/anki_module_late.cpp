// The program's side of liblirvanto-anki.so, loaded by the first export: the window starts
// without SQLite, libzip and OpenSSL.

#include "app/commands/anki_module.h"
#include "modules/late_module.h"

namespace lirvanto {

namespace {

#ifdef _WIN32
constexpr const char* ANKI_MODULE_FILE = "lirvanto-anki.dll";
#else
constexpr const char* ANKI_MODULE_FILE = "liblirvanto-anki.so";
#endif

}  // namespace

anki::PackageOutcome write_anki_package(const anki::PackageJob& job) {
    const auto entry = reinterpret_cast<anki::WritePackageEntry>(
        modules::load_late_module(ANKI_MODULE_FILE, anki::WRITE_PACKAGE_ENTRY));
    anki::PackageOutcome outcome;
    if (!entry) {
        outcome.error = anki::PackageError::module_missing;
        outcome.detail = std::string("cannot load ") + ANKI_MODULE_FILE;
        return outcome;
    }
    entry(&job, &outcome);
    return outcome;
}

}  // namespace lirvanto
