#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace lirvanto {

// The results log's rows are appended by one writer thread, in the order they were
// queued, so that the wait for the log's lock never holds up the window. A row that
// cannot be written is reported on standard error, as a failed handler is.
void queue_result_row(std::filesystem::path log, std::string input, std::string accented,
                      std::optional<int> accent_index);

// The longest the process waits, as it ends, for the rows still queued.
inline constexpr std::chrono::milliseconds EXIT_FLUSH_BUDGET{3000};

// Waits until every row queued so far is written or has failed, or until `budget` has
// passed. Returns whether the queue is empty.
bool flush_result_log(std::chrono::milliseconds budget = EXIT_FLUSH_BUDGET);

// Runs `read` while no row is being appended, with the number of rows this process has
// appended so far: a reader of the log can then leave out the newest rows, which are this
// run's own lookups, shown already.
void while_no_row_is_appended(const std::function<void(std::uint64_t rows_appended)>& read);

}  // namespace lirvanto
