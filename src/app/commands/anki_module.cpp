/*
 * Passes the job to the Anki module's entry point, which fills in the outcome.
 */
#include "app/commands/anki_module.h"

namespace lirvanto {

anki::PackageOutcome write_anki_package(const anki::PackageJob& job) {
    anki::PackageOutcome outcome;
    lirvanto_anki_write_package(&job, &outcome);
    return outcome;
}

}  // namespace lirvanto
