/*
 * Chooses how the process ends from the worker count.
 */
#include "audio/shutdown.h"

#include <cstdio>
#include <cstdlib>

#include "audio/worker.h"

namespace lirvanto::audio {

int end_process_if_workers_running(int rc) {
    if (active_workers() == 0) return rc;
    // `_Exit` may leave buffered output unwritten.
    std::fflush(nullptr);
    std::_Exit(rc);
}

}  // namespace lirvanto::audio
