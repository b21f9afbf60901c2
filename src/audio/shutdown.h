#pragma once

namespace lirvanto::audio {

// Called by the entry point with the event loop's result once the window is closed. While
// a pronunciation worker is still downloading, the process must not run its static
// destructors and library clean-up under that worker's feet (libcurl, OpenSSL, Qt), so
// this flushes standard output and ends the process at once with `rc`. With no worker
// left it returns `rc` and the program ends normally.
int end_process_if_workers_running(int rc);

}  // namespace lirvanto::audio
