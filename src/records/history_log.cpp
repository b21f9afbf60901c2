#include "records/history_log.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "lookup/text/text.h"
#include "records/log_file.h"
#include "records/results_log.h"

namespace lirvanto {

namespace {

// 500 ordinary rows take some 30 KiB; this leaves room for 500 rows of 2 KiB of pasted
// text without ever reading or splitting a huge file whole.
constexpr std::size_t MAX_TAIL_BYTES = 1u << 20;

struct Row {
    std::vector<std::string> fields;
    bool well_formed = true;
};

// The dialect format_csv_row() writes; a bare LF also ends a row, for a log saved by an
// editor.
std::vector<Row> split_rows(std::string_view bytes) {
    std::vector<Row> rows;
    Row row;
    std::string field;
    bool quoted = false;       // inside a quoted field
    bool was_quoted = false;   // the current field was quoted and has been closed
    bool row_started = false;  // anything of the current row seen
    const auto end_field = [&] {
        row.fields.push_back(std::move(field));
        field.clear();
        was_quoted = false;
    };
    const auto end_row = [&] {
        end_field();
        rows.push_back(std::move(row));
        row = Row{};
        row_started = false;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
                was_quoted = true;
            }
            continue;
        }
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        if (c == '\n') {
            end_row();
            continue;
        }
        row_started = true;
        if (c == ',') {
            end_field();
        } else if (c == '"' && field.empty() && !was_quoted) {
            quoted = true;
        } else {
            // A quote inside an unquoted field, text after a closing quote, or a bare CR.
            if (was_quoted || c == '"' || c == '\r') row.well_formed = false;
            field += c;
        }
    }
    if (quoted) {
        row.well_formed = false;
        row_started = true;
    }
    if (row_started || !field.empty()) end_row();
    return rows;
}

std::optional<std::optional<int>> parse_index(const std::string& text) {
    if (text.empty()) return std::optional<int>();
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [ptr, error] = std::from_chars(first, last, value);
    if (error != std::errc() || ptr != last) return std::nullopt;
    return std::optional<int>(value);
}

std::optional<LoggedLookup> to_lookup(const Row& row) {
    if (!row.well_formed || row.fields.size() != 3) return std::nullopt;
    const std::string& input = row.fields[0];
    const std::string& accented = row.fields[1];
    if (input.empty() || accented.empty() || !is_valid_utf8(input) || !is_valid_utf8(accented))
        return std::nullopt;
    const auto index = parse_index(row.fields[2]);
    if (!index) return std::nullopt;
    return LoggedLookup{input, accented, *index};
}

// The log's last bytes, at most MAX_TAIL_BYTES; `cut` says whether the file is longer.
std::optional<std::string> read_tail(const std::filesystem::path& log, bool& cut) {
    const LogFile file = LogFile::open_for_reading(log);
    if (!file.is_open()) return std::nullopt;
    const std::optional<FileStatus> status = file.status();
    if (!status || !status->regular) return std::nullopt;
    const auto size = static_cast<std::size_t>(status->size);
    const std::size_t wanted = std::min(size, MAX_TAIL_BYTES);
    cut = size > wanted;
    std::string buffer(wanted, '\0');
    buffer.resize(file.read_fully_at(buffer.data(), wanted, static_cast<long long>(size - wanted)));
    return buffer;
}

std::string_view without_mark(std::string_view bytes) {
    if (bytes.starts_with(RESULTS_LOG_BYTE_ORDER_MARK))
        bytes.remove_prefix(RESULTS_LOG_BYTE_ORDER_MARK.size());
    return bytes;
}

bool is_blank(const Row& row) {
    return row.well_formed && row.fields.size() == 1 && row.fields[0].empty();
}

}  // namespace

std::vector<LoggedLookup> parse_results_log(std::string_view bytes, std::size_t max_rows,
                                            bool starts_mid_row) {
    if (starts_mid_row) {
        const std::size_t end = bytes.find('\n');
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    } else {
        bytes = without_mark(bytes);
    }
    std::vector<Row> rows = split_rows(bytes);
    std::vector<LoggedLookup> found;
    for (auto it = rows.rbegin(); it != rows.rend() && found.size() < max_rows; ++it) {
        const bool header =
            !starts_mid_row && it == std::prev(rows.rend()) && it->fields == results_log_header();
        if (header) continue;
        if (auto lookup = to_lookup(*it)) found.push_back(std::move(*lookup));
    }
    return found;
}

std::vector<LoggedLookup> read_results_log(const std::filesystem::path& log, std::size_t max_rows) {
    bool cut = false;
    const std::optional<std::string> bytes = read_tail(log, cut);
    if (!bytes) return {};
    return parse_results_log(*bytes, max_rows, cut);
}

WholeResultsLog parse_whole_results_log(std::string_view bytes) {
    const std::vector<Row> rows = split_rows(without_mark(bytes));
    WholeResultsLog log;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == 0 && rows[i].fields == results_log_header()) continue;
        if (is_blank(rows[i])) continue;
        if (auto lookup = to_lookup(rows[i])) {
            log.rows.push_back(std::move(*lookup));
        } else {
            ++log.skipped_rows;
        }
    }
    return log;
}

std::optional<WholeResultsLog> read_whole_results_log(const std::filesystem::path& log,
                                                      int& error) {
    const LogFile file = LogFile::open_for_reading(log);
    if (!file.is_open()) {
        error = file.open_error();
        return std::nullopt;
    }
    const std::optional<FileStatus> status = file.status();
    if (!status) {
        error = EIO;
        return std::nullopt;
    }
    if (!status->regular) {
        error = status->directory ? EISDIR : EINVAL;
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(status->size);
    if (size > MAX_WHOLE_LOG_BYTES) {
        error = EFBIG;
        return std::nullopt;
    }
    std::string bytes(size, '\0');
    if (file.read_fully_at(bytes.data(), size, 0) != size) {
        error = EIO;
        return std::nullopt;
    }
    error = 0;
    return parse_whole_results_log(bytes);
}

}  // namespace lirvanto
