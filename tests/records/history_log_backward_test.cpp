// The history's reader reads the log from its end in blocks and stops once it has its
// rows; whatever the log holds, it must show exactly what reading the log's last MiB
// forwards shows.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "records/history_log.h"
#include "records/results_log.h"
#include "support/temp_dir.h"

namespace lirvanto {
namespace {

constexpr std::size_t MIB = 1u << 20;

// What the reader showed before it read backwards: the last MiB, parsed forwards.
std::vector<LoggedLookup> forward_reading(const std::string& log, std::size_t max_rows) {
    const bool cut = log.size() > MIB;
    return parse_results_log(cut ? std::string_view(log).substr(log.size() - MIB) : log, max_rows,
                             cut);
}

// The i-th row of a log whose rows take the shapes the writer produces in turn: quotes,
// commas, CR LF and LF inside quoted fields, a long pasted text, an empty index.
std::string writer_row(std::size_t i) {
    const std::string n = std::to_string(i);
    switch (i % 7) {
        case 0:
            return format_csv_row({"Слово" + n, "сло\u0301во", "2"});
        case 1:
            return format_csv_row({"\"за\"мок," + n, "за\u0301мок", "1"});
        case 2:
            return format_csv_row({"два\r\nрядки " + n, "ря\u0301дки", "2"});
        case 3:
            return format_csv_row({"a\nb\n\"\r\n" + n, "ма\u0301ма", "1"});
        case 4:
            return format_csv_row({std::string(2000, 'x') + n, "бути\u0301", "4"});
        case 5:
            return format_csv_row({"буть" + n, "бути", ""});
        default:
            return format_csv_row({"\r\n,\"\"," + n, "ко\u0301ло", "1"});
    }
}

// Rows the writer never writes but a log may hold: each is left out by both readings.
std::string bad_row(std::size_t i) {
    switch (i % 5) {
        case 0:
            return "broken,\"quote,1\r\n";
        case 1:
            return "two,fields\r\n";
        case 2:
            return "w,w,-x\r\n";
        case 3:
            return "lf,only,1\n";
        default:
            return "\xFF\xFE,bad,1\r\n";
    }
}

struct LogShape {
    const char* name;
    std::size_t rows;
    std::size_t bad_every;  // a bad row after every this many; 0: none
    bool header = true;
    bool last_line_ended = true;
};

std::string make_log(const LogShape& shape) {
    std::string log = shape.header ? "\xEF\xBB\xBFInput,Accented(U+0301),AccentIndex\r\n" : "";
    for (std::size_t i = 0; i < shape.rows; ++i) {
        log += writer_row(i);
        if (shape.bad_every && i % shape.bad_every == shape.bad_every - 1) log += bad_row(i);
    }
    if (!shape.last_line_ended && log.ends_with("\r\n")) log.resize(log.size() - 2);
    return log;
}

class BackwardReading : public testing::TestWithParam<LogShape> {};

TEST_P(BackwardReading, ShowsWhatTheForwardReadingShows) {
    const test::TempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string log = make_log(GetParam());
    const std::filesystem::path path = dir.path() / "results.csv";
    std::ofstream(path, std::ios::binary) << log;
    for (const std::size_t max_rows : {std::size_t{1}, std::size_t{500}, std::size_t{2000}}) {
        const std::vector<LoggedLookup> expected = forward_reading(log, max_rows);
        EXPECT_EQ(read_results_log(path, max_rows), expected)
            << GetParam().name << ", " << max_rows << " rows of " << log.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Logs, BackwardReading,
    testing::Values(LogShape{"Empty", 0, 0}, LogShape{"HeaderOnly", 0, 0},
                    LogShape{"NoHeader", 40, 0, false}, LogShape{"Short", 40, 0},
                    LogShape{"OneBlock", 300, 0}, LogShape{"SeveralBlocks", 2000, 0},
                    LogShape{"PastTheLastMiB", 6000, 0},
                    LogShape{"LastLineUnended", 2000, 0, true, false},
                    LogShape{"BadRowsShort", 60, 4}, LogShape{"BadRowsSeveralBlocks", 2000, 9},
                    LogShape{"BadRowsPastTheLastMiB", 6000, 50}),
    [](const testing::TestParamInfo<LogShape>& shape) { return std::string(shape.param.name); });

// Quoted line breaks at every offset around the first block's edge: the row start judged
// from the end must never fall inside a quoted field.
TEST(BackwardReading, QuotedLineBreaksAtTheBlockEdgeAreNoRowStarts) {
    const test::TempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::filesystem::path path = dir.path() / "results.csv";
    const std::string tail_rows = [] {
        std::string rows;
        for (int i = 0; i < 600; ++i) rows += format_csv_row({"w" + std::to_string(i), "w", "0"});
        return rows;
    }();
    for (std::size_t pad = 0; pad < 40; ++pad) {
        const std::string quoted = format_csv_row(
            {std::string(pad, 'p') + "\r\n\"x\"\r\n,\r\n" + std::string(40 - pad, 'q'), "q", "0"});
        std::string log = "\xEF\xBB\xBFInput,Accented(U+0301),AccentIndex\r\n";
        while (log.size() + tail_rows.size() < (64u << 10) + 200) log += quoted;
        log += tail_rows;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << log;
        EXPECT_EQ(read_results_log(path, 700), forward_reading(log, 700)) << "pad " << pad;
    }
}

}  // namespace
}  // namespace lirvanto
