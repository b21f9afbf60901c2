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

// The history reads the log from its end in growing blocks, the first of them enough for
// 500 ordinary rows, and stops as soon as it has the rows it wants.
constexpr std::size_t FIRST_BLOCK_BYTES = 64u << 10;
constexpr std::size_t BLOCK_GROWTH = 4;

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

// The index field: empty for a word without a known stress, else a whole number.
struct IndexField {
    bool valid = false;
    std::optional<int> index;
};

IndexField parse_index(const std::string& text) {
    if (text.empty()) return {true, std::nullopt};
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [ptr, error] = std::from_chars(first, last, value);
    if (error != std::errc() || ptr != last) return {};
    return {true, value};
}

std::optional<LoggedLookup> to_lookup(const Row& row) {
    if (!row.well_formed || row.fields.size() != 3) return std::nullopt;
    const std::string& input = row.fields[0];
    const std::string& accented = row.fields[1];
    if (input.empty() || accented.empty() || !is_valid_utf8(input) || !is_valid_utf8(accented))
        return std::nullopt;
    const IndexField index = parse_index(row.fields[2]);
    if (!index.valid) return std::nullopt;
    return LoggedLookup{input, accented, index.index};
}

// The last `wanted` bytes of a file of `size` bytes (all of it when shorter).
std::string read_tail(const LogFile& file, std::size_t size, std::size_t wanted) {
    wanted = std::min(size, wanted);
    std::string buffer(wanted, '\0');
    buffer.resize(file.read_fully_at(buffer.data(), wanted, static_cast<long long>(size - wanted)));
    return buffer;
}

// Where, in bytes that end the log, the `rows`-th row from the end begins, or the first
// row after a row end when there are fewer: judged from the end, because the writer quotes
// every field holding a quote or a line break and doubles the quotes inside, so a line end
// is one between rows exactly when an even number of quotes follows it to the end of the
// file. Nothing when the bytes hold no such line end.
std::optional<std::size_t> row_start_from_end(std::string_view tail, std::size_t rows) {
    bool inside_quotes = false;  // seen from the end
    std::optional<std::size_t> start;
    std::size_t starts_seen = 0;
    for (std::size_t i = tail.size(); i-- > 0;) {
        if (tail[i] == '"') {
            inside_quotes = !inside_quotes;
        } else if (tail[i] == '\n' && !inside_quotes && i + 1 < tail.size()) {
            start = i + 1;
            if (++starts_seen == rows) break;
        }
    }
    return start;
}

bool all_rows_well_formed(const std::vector<Row>& rows) {
    return std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.well_formed; });
}

std::string_view without_mark(std::string_view bytes) {
    if (bytes.starts_with(RESULTS_LOG_BYTE_ORDER_MARK))
        bytes.remove_prefix(RESULTS_LOG_BYTE_ORDER_MARK.size());
    return bytes;
}

bool is_blank(const Row& row) {
    return row.well_formed && row.fields.size() == 1 && row.fields[0].empty();
}

// The newest `max_rows` lookups of `rows`, which start at the file's start when
// `from_file_start`, where a first row that is the header is no lookup.
std::vector<LoggedLookup> newest_lookups(const std::vector<Row>& rows, std::size_t max_rows,
                                         bool from_file_start) {
    std::vector<LoggedLookup> found;
    for (auto it = rows.rbegin(); it != rows.rend() && found.size() < max_rows; ++it) {
        const bool header =
            from_file_start && it == std::prev(rows.rend()) && it->fields == results_log_header();
        if (header) continue;
        if (auto lookup = to_lookup(*it)) found.push_back(std::move(*lookup));
    }
    return found;
}

// The newest lookups from a block that ends the log, read from its first row start on, or
// nothing when the block holds too few of them or may have been judged wrong: a row that
// is not well formed may hold a stray quote that misleads the judgement from the end, and
// is read, as always, from the log's last MiB.
//
// Only the rows wanted are split, a few more for rows that are left out, and twice as many
// each time that is not enough, up to the whole block.
std::optional<std::vector<LoggedLookup>> newest_lookups_in_block(std::string_view block,
                                                                 std::size_t max_rows) {
    constexpr std::size_t SPARE_ROWS = 16;
    for (std::size_t wanted = max_rows + SPARE_ROWS;; wanted *= 2) {
        const std::optional<std::size_t> start = row_start_from_end(block, wanted);
        if (!start) return std::nullopt;
        const std::vector<Row> rows = split_rows(block.substr(*start));
        if (!all_rows_well_formed(rows)) return std::nullopt;
        std::vector<LoggedLookup> found = newest_lookups(rows, max_rows, false);
        if (found.size() >= max_rows) return found;
        if (rows.size() < wanted) return std::nullopt;  // the whole block was split
    }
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
    return newest_lookups(split_rows(bytes), max_rows, !starts_mid_row);
}

std::vector<LoggedLookup> read_results_log(const std::filesystem::path& log, std::size_t max_rows) {
    const LogFile file = LogFile::open_for_reading(log);
    if (!file.is_open()) return {};
    const std::optional<FileStatus> status = file.status();
    if (!status || !status->regular) return {};
    const auto size = static_cast<std::size_t>(status->size);
    // Growing blocks from the end while they stay short of the whole file and of the last
    // MiB; the last MiB, or the whole of a shorter file, is read as it always was.
    for (std::size_t block = FIRST_BLOCK_BYTES; block < std::min(size, MAX_TAIL_BYTES);
         block *= BLOCK_GROWTH) {
        if (auto found = newest_lookups_in_block(read_tail(file, size, block), max_rows))
            return std::move(*found);
    }
    return parse_results_log(read_tail(file, size, MAX_TAIL_BYTES), max_rows,
                             size > MAX_TAIL_BYTES);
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
