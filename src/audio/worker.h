#pragma once

#include <memory>
#include <string>

namespace lirvanto::audio {

class ErrorSink;

// Download time-outs: to connect, and for each wait for data once connected.
inline constexpr long DOWNLOAD_TIMEOUT_S = 10;

// Downloads `url`, checks that it is a recording, writes it to a temporary file and starts
// the player; any failure goes to `errors` with its description. Runs on its own thread
// and shares nothing but the sink.
void _worker(std::string url, std::shared_ptr<ErrorSink> errors);

// Starts `_worker` on a new detached thread and returns at once.
void start_worker(std::string url, std::shared_ptr<ErrorSink> errors);

// Workers started and not yet finished.
int active_workers();

}  // namespace lirvanto::audio
