// The results log's bytes: mark, header, quoting, line ends, and its failures.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <system_error>
#include <thread>

#include "app/app_fixture.h"
#include "records/results_log.h"

namespace lirvanto::test {
namespace {

using namespace std::chrono_literals;

// The tests compare format_csv_row and append_result_row with exact bytes, mostly by preparing a
// file in a fresh temporary directory, appending a row and reading the file back. Failures are
// produced with real system objects: a FIFO, a tiny tmpfs, a lock held by another process, a file
// size limit. Where a broken append could block for good, a watchdog thread frees it, so the test
// fails and does not hang. Changes to process-wide state are made in a child process or undone
// before the results are checked. The last test takes the same path through the app's window.
const std::string BOM = "\xEF\xBB\xBF";
const std::string HEADER = "Input,Accented(U+0301),AccentIndex\r\n";

// A comma, a quote, a CR or an LF makes a field quoted, and quotes inside are doubled; spaces,
// apostrophes and semicolons do not. A field of one quote thus becomes four: two around it and two
// for itself.
TEST(CsvRow, QuotesOnlyFieldsThatNeedItAndEndsWithCrLf) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"слово", "сло\u0301во", "2"}, "слово,сло\u0301во,2\r\n"},
        {{"a,b", "x", ""}, "\"a,b\",x,\r\n"},
        {{"say \"hi\"", "\"", "-1"}, "\"say \"\"hi\"\"\",\"\"\"\",-1\r\n"},
        {{"line\nbreak", "cr\r", "' ;"}, "\"line\nbreak\",\"cr\r\",' ;\r\n"},
        {{"", "", ""}, ",,\r\n"},
        {{" spaced "}, " spaced \r\n"},
    };
    for (const auto& [fields, row] : cases) EXPECT_EQ(format_csv_row(fields), row);
    EXPECT_EQ(results_log_name(), "results_slovnyk.csv");
}

class ResultsLogTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Only names the log. Nothing creates it, so a test can start with no file or put a link or a
    // directory in its place.
    std::filesystem::path log() const {
        return std::filesystem::path(dir_.path().toStdString()) / "results_slovnyk.csv";
    }

  private:
    QTemporaryDir dir_;
};

TEST_F(ResultsLogTest, NewLogGetsMarkHeaderAndRowThenRowsOnly) {
    append_result_row(log(), "Слово", "сло\u0301во", 2);
    EXPECT_EQ(read_bytes(log()), BOM + HEADER + "Слово,сло\u0301во,2\r\n");
    // A missing stress index leaves the last field empty but keeps its comma, so the row still has
    // three fields. A negative index is written as it is.
    append_result_row(log(), "мама", "мама", std::nullopt);
    append_result_row(log(), "x", "x", -3);
    EXPECT_EQ(read_bytes(log()), BOM + HEADER + "Слово,сло\u0301во,2\r\nмама,мама,\r\nx,x,-3\r\n");
}

TEST_F(ResultsLogTest, ExistingEmptyLogGetsTheMarkButNoHeader) {
    // The mark depends on the file being empty, the header on the file being new, so an empty file
    // that already exists gets the first without the second.
    write_bytes(log(), "");
    append_result_row(log(), "слово", "сло\u0301во", 2);
    EXPECT_EQ(read_bytes(log()), BOM + "слово,сло\u0301во,2\r\n");
}

TEST_F(ResultsLogTest, ExistingLogIsOnlyAppendedTo) {
    const std::string before = BOM + HEADER + "мама,ма\u0301ма,1\r\n";
    write_bytes(log(), before);
    append_result_row(log(), "слово", "сло\u0301во", 2);
    EXPECT_EQ(read_bytes(log()), before + "слово,сло\u0301во,2\r\n");
}

TEST_F(ResultsLogTest, ARowNeverRunsOnFromAnUnfinishedLastLine) {
    const std::string row = "слово,сло\u0301во,2\r\n";
    // The last byte decides: after "1" or "x" a CRLF is put in before the row, after an LF nothing
    // is. A file holding just the mark has no line to finish, so the row follows directly. Old
    // content is never rewritten, so "x" gets no mark.
    const std::pair<std::string, std::string> cases[] = {
        {BOM + HEADER + "мама,ма\u0301ма,1", BOM + HEADER + "мама,ма\u0301ма,1\r\n" + row},
        {"x", "x\r\n" + row},
        {BOM + HEADER + "a,a,\n", BOM + HEADER + "a,a,\n" + row},  // a bare LF ends a line
        {BOM, BOM + row},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        write_bytes(log(), before);
        append_result_row(log(), "слово", "сло\u0301во", 2);
        EXPECT_EQ(read_bytes(log()), after);
    }
}

TEST_F(ResultsLogTest, AFifoOrADeviceUnderTheNameIsRefusedWithoutWaiting) {
    // Opening a FIFO for writing normally blocks until a reader comes, and /dev/null would swallow
    // the row unnoticed. Each is tried through a link and by its own name.
    const auto fifo = log().parent_path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& target : {fifo, std::filesystem::path("/dev/null")}) {
        SCOPED_TRACE(target);
        // Removes the link of the previous round, not its target; in the first round there is
        // nothing to remove, which is no error.
        std::filesystem::remove(log());
        std::filesystem::create_symlink(target, log());
        for (const auto& name : {log(), target}) {
            // Should the append wait on the FIFO, a reader comes after a while and lets it
            // go, so the test fails instead of hanging.
            std::atomic<bool> returned{false};
            std::thread watchdog([&] {
                // Fifty naps of 100 ms give the append five seconds.
                for (int i = 0; i < 50 && !returned; ++i) std::this_thread::sleep_for(100ms);
                if (returned) return;
                // With O_NONBLOCK the reading end opens at once even without a writer, and its
                // presence lets a blocked writer continue. It stays open until the append has
                // returned.
                const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                while (!returned) std::this_thread::sleep_for(10ms);
                if (reader >= 0) close(reader);
            });
            const auto start = std::chrono::steady_clock::now();
            try {
                append_result_row(name, "слово", "сло\u0301во", 2);
                ADD_FAILURE() << "no failure";
            } catch (const std::system_error& e) {
                EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos)
                    << e.what();
            }
            // Set before the join, so the watchdog leaves at its next look. The one second limit
            // below therefore includes up to one nap of 100 ms.
            returned = true;
            watchdog.join();
            EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
        }
    }
}

// A full disk at the first row: a tmpfs of a few pages in a mount namespace of a child
// process of its own, filled up before the row. The child's exit status says what it saw.
TEST_F(ResultsLogTest, AFullDiskAtTheFirstRowLeavesNoLogAndTheNextRowStartsItAfresh) {
    const auto dir = log().parent_path() / "small";
    std::filesystem::create_directory(dir);
    const auto small_log = dir / log().filename();
    // The mounts must stay out of the test process, so the child does all the work. It leaves
    // through _exit on every path, which keeps it from running on into the remaining tests or
    // flushing output buffers copied from the parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Read before unshare: in a new user namespace the ids are unmapped until the maps are
        // written.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        // Mounting needs privileges. Root has them already; anyone else gets them inside a user
        // namespace of their own.
        if (unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWNS | CLONE_NEWUSER) != 0) _exit(77);
        if (uid != 0) {
            // An unprivileged process may write gid_map only after setgroups is denied, so this
            // comes first. The map "0 1000 1" would make user 1000 outside appear as user 0
            // inside, for that one id.
            write_bytes("/proc/self/setgroups", "deny");
            write_bytes("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
            write_bytes("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        }
        // Making the tree private first keeps the tmpfs from spreading to the parent's namespace.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("lirvanto-test", dir.c_str(), "tmpfs", 0, "size=16k") != 0)
            _exit(77);
        const auto filler = dir / "filler";
        const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::string page(4096, 'f');
        // Whole pages go in until a write fails, then single bytes take whatever room is left.
        while (write(fd, page.data(), page.size()) > 0) {
        }
        while (write(fd, "f", 1) > 0) {
        }
        // Must be closed before the filler is removed, as an open file would keep its space.
        close(fd);
        try {
            append_result_row(small_log, "слово", "сло\u0301во", 2);
            _exit(1);  // the row went in: the disk was not full
        } catch (const std::system_error&) {
        }
        try {
            int entries = 0;
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
                ++entries;
            // The filler is the one entry allowed. A log created before its first write failed has
            // to be gone again, or the next row would find an existing file and leave out the
            // header.
            if (entries != 1) _exit(2);  // a log, or a scrap of its first write, was left
            std::filesystem::remove(filler);
            append_result_row(small_log, "мама", "мама", std::nullopt);
            if (read_bytes(small_log) != BOM + HEADER + "мама,мама,\r\n") _exit(3);
        } catch (const std::exception&) {
            _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, so this is checked before the status is read.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace with a tmpfs here";
    EXPECT_NE(WEXITSTATUS(status), 1) << "the first row went in: the disk was not full";
    EXPECT_NE(WEXITSTATUS(status), 2) << "the failed first row left a file behind";
    EXPECT_NE(WEXITSTATUS(status), 3) << "the next row did not start the log afresh";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The link exists but its target does not, which counts as a new log: the file is made where the
// link points and the link itself stays.
TEST_F(ResultsLogTest, LinkToNoFileYetGetsAFreshLogWithItsHeader) {
    const auto target = log().parent_path() / "elsewhere.csv";
    std::filesystem::create_symlink(target, log());
    append_result_row(log(), "слово", "сло\u0301во", 2);
    EXPECT_EQ(read_bytes(target), BOM + HEADER + "слово,сло\u0301во,2\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(log()));
    append_result_row(log(), "мама", "мама", std::nullopt);
    EXPECT_EQ(read_bytes(target), BOM + HEADER + "слово,сло\u0301во,2\r\nмама,мама,\r\n");
}

// Another program holding the log's lock: `flock` itself, started on the log with
// `command`, which runs with the lock held.
class LockHolder {
  public:
    LockHolder(const std::filesystem::path& log, std::vector<std::string> command) {
        // With --no-fork the command replaces flock in the same process, so pid_ is the lock's
        // holder and killing it frees the lock. A forked child would keep the lock after its
        // parent's death.
        std::vector<std::string> args = {"flock", "--no-fork", log.string()};
        args.insert(args.end(), command.begin(), command.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of args, which must stay unchanged until the spawn
        // has returned.
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "flock", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~LockHolder() {
        // The child is reaped here and nowhere else, so its pid cannot pass to another process
        // before this kill, even if it ended long ago or kill_now() ran.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    // Needs started() to be true: kill with pid -1 would signal every process it may.
    void kill_now() const { kill(pid_, SIGKILL); }

  private:
    pid_t pid_ = -1;
};

// Whether some other open file of the log holds its lock.
bool lock_is_held(const std::filesystem::path& log) {
    const int fd = open(log.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Asks without waiting. EWOULDBLOCK alone means that another open file has the lock; should
    // the probe win the lock itself, the close gives it back.
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

TEST_F(ResultsLogTest, ALockHeldForeverDelaysTheRowButNeverLosesIt) {
    const std::string before = BOM + HEADER + "мама,ма\u0301ма,1\r\n";
    write_bytes(log(), before);
    LockHolder holder(log(), {"sleep", "600"});
    ASSERT_TRUE(holder.started());
    // A spawned flock may not have the lock yet, so the test waits until it is really taken.
    ASSERT_TRUE(wait_for([&] { return lock_is_held(log()); }));
    // Should the append wait for good, the holder goes after a while and the test fails
    // instead of hanging.
    std::atomic<bool> returned{false};
    std::thread watchdog([&] {
        // Up to 30 seconds, well past the 10 allowed below, so a slow append is reported before
        // the holder is killed.
        for (int i = 0; i < 300 && !returned; ++i) std::this_thread::sleep_for(100ms);
        if (!returned) holder.kill_now();
    });
    const auto start = std::chrono::steady_clock::now();
    append_result_row(log(), "слово", "сло\u0301во", 2);
    const auto waited = std::chrono::steady_clock::now() - start;
    returned = true;
    watchdog.join();
    EXPECT_EQ(read_bytes(log()), before + "слово,сло\u0301во,2\r\n");
    EXPECT_TRUE(lock_is_held(log())) << "the row went in while the lock was still held";
    EXPECT_GE(waited, 1900ms) << "it waited for the lock first";
    EXPECT_LT(waited, 10s) << "and then gave up on it";
}

TEST_F(ResultsLogTest, ALockHeldBrieflyIsWaitedFor) {
    write_bytes(log(), BOM + HEADER);
    // The holder's row goes in before it lets go of the lock.
    LockHolder holder(
        log(), {"sh", "-c", "sleep 0.3; printf 'held,held,\\r\\n' >>\"$0\"", log().string()});
    ASSERT_TRUE(holder.started());
    // The script sleeps 0.3 seconds with the lock held, which leaves time to see it and start the
    // append. Its $0 is the log's path, given after the script. An append that did not wait would
    // put слово ahead of the held row.
    ASSERT_TRUE(wait_for([&] { return lock_is_held(log()); }));
    append_result_row(log(), "слово", "сло\u0301во", 2);
    EXPECT_EQ(read_bytes(log()), BOM + HEADER + "held,held,\r\nслово,сло\u0301во,2\r\n");
}

TEST_F(ResultsLogTest, FailuresThrowSystemError) {
    // A directory cannot be opened for writing, and a missing parent directory is not created for
    // the log.
    std::filesystem::create_directory(log());
    EXPECT_THROW(append_result_row(log(), "a", "a", 0), std::system_error);
    EXPECT_THROW(append_result_row(log().parent_path() / "missing" / "log.csv", "a", "a", 0),
                 std::system_error);
    // A device that refuses every byte.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_THROW(append_result_row("/dev/full", "a", "a", 0), std::system_error);
    }
}

TEST_F(ResultsLogTest, ShortWriteFailsAndLeavesNoCutRow) {
    const std::string before = BOM + HEADER;
    write_bytes(log(), before);
    // Let the file grow by a few bytes only: the write stops inside the row.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Mark and header take 39 bytes, so the file may grow to 44. The row's first five bytes end in
    // the middle of the third letter of слово. Only the soft limit is lowered, which allows it to
    // be raised again.
    small.rlim_cur = before.size() + 5;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        append_result_row(log(), "слово", "сло\u0301во", 2);
    } catch (const std::system_error&) {
        threw = true;
    }
    // The limit holds for the whole process, so it is lifted before the checks read files or write
    // output.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_TRUE(threw);
    EXPECT_EQ(read_bytes(log()), before) << "no cut row left behind";
}

using LoggedLookupTest = AppTest;

TEST_F(LoggedLookupTest, InputWithCommaOrQuoteIsQuoted) {
    FakeSites sites;
    // Both pages use the same stressed word, so the rows differ in their first field alone. The
    // quoted word ends up with three quotes on each side: the enclosing one and its own, doubled.
    for (const std::string word : {"сло,во", "\"слово\""}) sites.set_primary(word, SLOVO_PAGE);
    app->word_var.set("сло,во");
    lookup();
    app->word_var.set("\"слово\"");
    lookup();
    EXPECT_EQ(log_bytes(), BOM + HEADER + "\"сло,во\",сло\u0301во,2\r\n" +
                               "\"\"\"слово\"\"\",сло\u0301во,2\r\n");
}

}  // namespace
}  // namespace lirvanto::test
