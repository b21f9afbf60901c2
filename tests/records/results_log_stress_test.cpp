// Two program instances appending to one results log at the same moment: every row
// must arrive whole, and the log must start with exactly one mark (and one header when
// the log is new).
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/results_log.h"
#include "support/temp_dir.h"

namespace lirvanto {
namespace {

constexpr int ROWS_PER_WRITER = 1000;

// Long rows with a quoted field, so a torn write would show.
std::string input_of(int writer, int row) {
    return "запис " + std::to_string(writer) + "," + std::to_string(row) + " " +
           std::string(200, writer == 0 ? 'a' : 'b');
}

std::string accented_of(int writer) { return writer == 0 ? "сло\u0301во" : "ма\u0301ма"; }

// Forks a writer that waits for `go`, then appends its rows. Only async-signal-safe
// work would be strictly safe after fork in a threaded process; the child uses the
// allocator, which glibc keeps usable across fork, and nothing of Qt.
pid_t start_writer(int writer, int go, const std::filesystem::path& log) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    char byte;
    if (read(go, &byte, 1) != 1) _exit(3);
    try {
        for (int row = 0; row < ROWS_PER_WRITER; ++row)
            append_result_row(log, input_of(writer, row), accented_of(writer), row);
    } catch (...) {
        _exit(4);
    }
    _exit(0);
}

TEST(ResultsLogStress, TwoProgramsAppendingAtOnceLeaveEveryRowWhole) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string header = "Input,Accented(U+0301),AccentIndex\r\n";
    // A few rounds, since the first rows of both writers racing is what finds a fault:
    // a new log, and an existing empty one, which gets the mark but no header.
    for (int round = 0; round < 4; ++round) {
        const bool existing_empty = round % 2 == 1;
        test::TempDir dir;
        ASSERT_TRUE(dir.valid());
        const std::filesystem::path log = dir.path() / results_log_name();
        if (existing_empty) std::ofstream(log, std::ios::binary).flush();
        const std::string start = bom + (existing_empty ? "" : header);

        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        std::array<pid_t, 2> writers{};
        for (int w = 0; w < 2; ++w) writers[w] = start_writer(w, pipe_fds[0], log);
        ASSERT_EQ(write(pipe_fds[1], "gg", 2), 2);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        for (pid_t pid : writers) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }

        std::ifstream in(log, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const std::string bytes = content.str();
        ASSERT_TRUE(bytes.starts_with(start)) << bytes.substr(0, 80);
        const std::string rows = bytes.substr(start.size());
        EXPECT_EQ(rows.find(bom), std::string::npos) << "a second byte-order mark";
        EXPECT_EQ(rows.find("Input,"), std::string::npos) << "a second header";

        // Each writer's rows appear whole and in its own order, interleaved at row
        // boundaries only.
        std::array<int, 2> next{0, 0};
        std::size_t at = 0;
        while (at < rows.size()) {
            bool matched = false;
            for (int w = 0; w < 2 && !matched; ++w) {
                if (next[w] >= ROWS_PER_WRITER) continue;
                const std::string row =
                    format_csv_row({input_of(w, next[w]), accented_of(w), std::to_string(next[w])});
                if (rows.compare(at, row.size(), row) == 0) {
                    at += row.size();
                    ++next[w];
                    matched = true;
                }
            }
            ASSERT_TRUE(matched) << "torn or foreign row at byte " << at << ": "
                                 << rows.substr(at, 80);
        }
        EXPECT_EQ(next[0], ROWS_PER_WRITER);
        EXPECT_EQ(next[1], ROWS_PER_WRITER);
    }
}

}  // namespace
}  // namespace lirvanto
