// Reading the results log back for the history: the rows its writer writes, newest
// first; anything else left out; and nothing but a regular file read, never created.
#include "records/history_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "records/results_log.h"
#include "support/temp_dir.h"

namespace lirvanto {
namespace {

const std::string HEAD = "\xEF\xBB\xBFInput,Accented(U+0301),AccentIndex\r\n";

TEST(ParseResultsLog, GivesWellFormedRowsNewestFirstAndLeavesTheRestOut) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<LoggedLookup> rows;
    };
    const Case cases[] = {
        {"header and rows",
         HEAD + "слово,сло\u0301во,2\r\nмама,ма\u0301ма,\r\n",
         {{"мама", "ма\u0301ма", std::nullopt}, {"слово", "сло\u0301во", 2}}},
        {"quoted fields",
         HEAD + "\"a,b\",\"x\"\"y\",-1\r\n\"two\r\nlines\",z,0\r\n",
         {{"two\r\nlines", "z", 0}, {"a,b", "x\"y", -1}}},
        {"no mark, no header, LF only, no final row end",
         "a,á,0\nb,b,",
         {{"b", "b", std::nullopt}, {"a", "á", 0}}},
        {"bad rows skipped",
         HEAD + "one,field\r\nfour,f,1,x\r\n,empty,1\r\ne,,1\r\nn,n,1.5\r\nn,n,x\r\n"
                "n,n,99999999999\r\nq\"q,q,1\r\n\"q\"x,q,1\r\n\xFF\xFE,x,1\r\nok,ok,1\r\n"
                "\"open,quote,1\r\n",
         {{"ok", "ok", 1}}},
        {"empty", "", {}},
        {"header only", HEAD, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_results_log(c.bytes, 500), c.rows);
    }
    // The rows format_csv_row writes read back as written.
    const std::string row = format_csv_row({"к,\"о\"\nма", "ко\u0301ма", "1"});
    EXPECT_EQ(parse_results_log(HEAD + row, 500),
              std::vector<LoggedLookup>({{"к,\"о\"\nма", "ко\u0301ма", 1}}));
}

TEST(ParseResultsLog, KeepsTheNewestRowsAndSkipsACutFirstRow) {
    std::string bytes = HEAD;
    for (int i = 0; i < 600; ++i) bytes += format_csv_row({"w" + std::to_string(i), "w", "0"});
    const auto rows = parse_results_log(bytes, 500);
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_EQ(rows.front().input, "w599");
    EXPECT_EQ(rows.back().input, "w100");
    // Read from inside the file: what comes before the first row end is no row.
    EXPECT_EQ(parse_results_log("0\r\nb,b,1\r\n", 500), std::vector<LoggedLookup>({{"b", "b", 1}}));
    EXPECT_EQ(parse_results_log("0\r\nb,b,1\r\n", 500, true),
              std::vector<LoggedLookup>({{"b", "b", 1}}));
    EXPECT_EQ(parse_results_log("w,w,1\r\nb,b,1\r\n", 500, true),
              std::vector<LoggedLookup>({{"b", "b", 1}}));
}

TEST(ReadResultsLog, ReadsARegularFileOnlyAndNeverCreatesOne) {
    test::TempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::filesystem::path base = dir.path();

    const std::filesystem::path missing = base / "missing.csv";
    EXPECT_TRUE(read_results_log(missing).empty());
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A FIFO with no writer would hold a blocking reader forever.
    const std::filesystem::path fifo = base / "fifo.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(read_results_log(fifo).empty());
    EXPECT_TRUE(read_results_log(base).empty()) << "a directory";

    const std::filesystem::path log = base / "results.csv";
    std::ofstream(log, std::ios::binary) << HEAD << "слово,сло\u0301во,2\r\n";
    EXPECT_EQ(read_results_log(log), std::vector<LoggedLookup>({{"слово", "сло\u0301во", 2}}));
    std::filesystem::permissions(log, std::filesystem::perms::none);
    if (::access(log.c_str(), R_OK) != 0) {
        EXPECT_TRUE(read_results_log(log).empty()) << "unreadable";
    }

    // A log larger than what is read: its last rows, the cut one left out.
    const std::filesystem::path large = base / "large.csv";
    {
        std::ofstream out(large, std::ios::binary);
        out << HEAD;
        const std::string filler(1000, 'x');
        for (int i = 0; i < 6000; ++i) out << filler << i << ",a,0\r\n";
    }
    const auto rows = read_results_log(large);
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_EQ(rows.front().input, std::string(1000, 'x') + "5999");
}

}  // namespace
}  // namespace lirvanto
