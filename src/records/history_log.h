#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lirvanto {

// One data row of the results log, as its writer wrote it (UTF-8).
struct LoggedLookup {
    std::string input;
    std::string accented;
    std::optional<int> accent_index;

    bool operator==(const LoggedLookup&) const = default;
};

// The history shows this many rows of the log at most.
inline constexpr std::size_t HISTORY_LOG_ROWS = 500;

// The data rows of a results log's bytes, newest first, at most `max_rows`. The
// byte-order mark and the header are not rows; a row that is not three well-formed
// fields (valid UTF-8, a non-empty Input and Accented, an AccentIndex that is empty or a
// decimal int) is left out, and so is everything up to the first row end when
// `starts_mid_row` says the bytes begin inside the file.
std::vector<LoggedLookup> parse_results_log(std::string_view bytes, std::size_t max_rows,
                                            bool starts_mid_row = false);

// The last `max_rows` data rows of the log at `log`, newest first. Reads at most the
// log's last MiB, opens it read-only without blocking (a FIFO or a device never
// holds the reader up), reads nothing but a regular file, and never creates one. A log
// that is missing or cannot be read gives no rows.
std::vector<LoggedLookup> read_results_log(const std::filesystem::path& log,
                                           std::size_t max_rows = HISTORY_LOG_ROWS);

// Every data row of a results log, oldest first, and how many rows were left out because
// they are not three well-formed fields (as above). Blank lines are no rows.
struct WholeResultsLog {
    std::vector<LoggedLookup> rows;
    std::size_t skipped_rows = 0;
};
WholeResultsLog parse_whole_results_log(std::string_view bytes);

// A whole results log larger than this is refused rather than read into memory: it is
// some 200 times the largest log a learner makes in years.
inline constexpr std::size_t MAX_WHOLE_LOG_BYTES = 256u << 20;

// Reads the whole log at `log` the way read_results_log() reads its end. Nothing, with
// `error` set to an errno value, when it is missing (ENOENT), not a regular file, larger
// than MAX_WHOLE_LOG_BYTES (EFBIG) or cannot be read.
std::optional<WholeResultsLog> read_whole_results_log(const std::filesystem::path& log,
                                                      int& error);

}  // namespace lirvanto
