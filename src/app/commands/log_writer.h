#pragma once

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

// Waits until every row queued so far is written or has failed. Each row may take its
// lock wait; a row that takes longer than `per_row_ms` beyond that is given up waiting
// for. Returns whether the queue is empty.
bool flush_result_log(int per_row_ms = 5000);

// Runs `read` while no row is being appended, with the number of rows this process has
// appended so far: a reader of the log can then leave out the newest rows, which are this
// run's own lookups, shown already.
void while_no_row_is_appended(const std::function<void(std::uint64_t rows_appended)>& read);

}  // namespace lirvanto
