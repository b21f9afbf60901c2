#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lirvanto {

// The rows one window has appended, counted for each log as they are written: the
// window's reader of a log leaves them out, as the window lists them already. Other
// windows, and earlier ones in the same process, count their own.
class AppendedRows {
  public:
    // Runs `write`, which appends one row to `log`, and counts the row unless it throws.
    void append(const std::filesystem::path& log, const std::function<void()>& write);
    // Runs `read` while none of these rows is being appended, with the number appended
    // to `log` so far.
    void while_none_is_appended(const std::filesystem::path& log,
                                const std::function<void(std::uint64_t appended)>& read);

  private:
    std::mutex mutex_;  // held while a row is appended
    std::map<std::filesystem::path, std::uint64_t> counts_;
};

// The results log's rows are appended by one writer thread, in the order they were
// queued, so that the wait for the log's lock never holds up the window. A row that
// cannot be written is reported on standard error, as a failed handler is. A row written
// is counted in `counted_in`.
void queue_result_row(std::shared_ptr<AppendedRows> counted_in, std::filesystem::path log,
                      std::string input, std::string accented, std::optional<int> accent_index);

// The longest the process waits, as it ends, for the rows still queued.
inline constexpr std::chrono::milliseconds EXIT_FLUSH_BUDGET{3000};

// Waits until every row queued so far is written or has failed, or until `budget` has
// passed. Returns whether the queue is empty.
bool flush_result_log(std::chrono::milliseconds budget = EXIT_FLUSH_BUDGET);

}  // namespace lirvanto
