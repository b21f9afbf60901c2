#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lirvanto {

// "results_" + PRIMARY_SITE_TAG + ".csv", in the current working directory.
std::string results_log_name();

// What every results log starts with: the UTF-8 byte-order mark, then the header row with
// these fields.
inline constexpr std::string_view RESULTS_LOG_BYTE_ORDER_MARK = "\xEF\xBB\xBF";
const std::vector<std::string>& results_log_header();

// One CSV row: fields (UTF-8) separated by ",", a field quoted only when it holds ",",
// a double quote, CR or LF (quotes doubled inside), the row ended by CR LF.
std::string format_csv_row(const std::vector<std::string>& fields);

// Appends one data row (and, on first use, the byte-order mark and the header) to the
// log in a single write to a file opened for appending, so that two programs appending at
// once cannot interleave inside a row. Where there are file locks, it waits for the log's
// lock at most 2 s, then appends without it: a lock held elsewhere never costs the row.
// A log whose last line has no line ending gets CR LF before the row. Only a regular file
// (or a link to one) is used; a FIFO or a device is refused without waiting on it. A log
// that this call created and could not write to is removed again, so that the next row
// starts it with the mark and the header. Throws std::system_error when the log cannot be
// used, opened or written.
void append_result_row(const std::filesystem::path& log, std::string_view input,
                       std::string_view accented, std::optional<int> accent_index);

}  // namespace lirvanto
