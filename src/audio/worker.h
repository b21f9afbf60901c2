#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "lookup/net/http.h"

namespace lirvanto::audio {

class ErrorSink;

// Download time-outs: to connect, and for each wait for data once connected.
inline constexpr long DOWNLOAD_TIMEOUT_S = 10;

// The largest recording that is written out and played, the client's own body cap; real
// ones are a few dozen KiB.
inline constexpr std::size_t MAX_RECORDING_BYTES = http::MAX_BODY_BYTES;

// Downloads running at the same time, at most. Further presses wait for one of them to
// finish, so a burst of presses holds this many connections, threads and bodies at once.
inline constexpr int MAX_PARALLEL_DOWNLOADS = 4;

// Downloads `url`, checks that it is a recording, writes it to a temporary file and starts
// the player; any failure goes to `errors` with its description, and a file written for a
// player that could not be started is removed again. Shares nothing but the sink.
void _worker(const std::string& url, const std::shared_ptr<ErrorSink>& errors);

// Queues one `_worker` run for `url` and returns at once. It runs on a thread of its own as
// soon as fewer than MAX_PARALLEL_DOWNLOADS downloads are running; presses run in order.
void start_worker(std::string url, std::shared_ptr<ErrorSink> errors);

// Presses queued or downloading and not yet finished.
int active_workers();

}  // namespace lirvanto::audio
