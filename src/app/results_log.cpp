#include "app/results_log.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "lookup/site_settings.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace lirvanto {

namespace {

// The few file calls the log needs, on both kinds of system: binary mode (no newline
// translation) and appending at the end of the file for every write.
#ifdef _WIN32
using stat_buffer = struct _stat64;
bool stat_path(const std::filesystem::path& p, stat_buffer& st) {
    return ::_wstat64(p.c_str(), &st) == 0;
}
int open_append(const std::filesystem::path& p) {
    return ::_wopen(p.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
}
bool stat_fd(int fd, stat_buffer& st) { return ::_fstat64(fd, &st) == 0; }
long write_fd(int fd, const std::string& bytes) {
    return ::_write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
}
int close_fd(int fd) { return ::_close(fd); }
#else
using stat_buffer = struct stat;
bool stat_path(const std::filesystem::path& p, stat_buffer& st) {
    return ::stat(p.c_str(), &st) == 0;
}
int open_append(const std::filesystem::path& p) {
    return ::open(p.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}
bool stat_fd(int fd, stat_buffer& st) { return ::fstat(fd, &st) == 0; }
long write_fd(int fd, const std::string& bytes) {
    return static_cast<long>(::write(fd, bytes.data(), bytes.size()));
}
int close_fd(int fd) { return ::close(fd); }
#endif

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

bool needs_quotes(std::string_view field) {
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

[[noreturn]] void fail(int error, const std::filesystem::path& log, const char* what) {
    throw std::system_error(error, std::generic_category(),
                            std::string(what) + " the results log " + log.string());
}

// Takes back the start of a row that did not fit (a full disk, a file size limit), so the
// log never holds a cut row. Only while nothing was appended after it: another program's
// complete row is never cut away.
void remove_partial_row(int fd, long written) {
#ifdef _WIN32
    (void)fd;
    (void)written;
#else
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    stat_buffer now{};
    if (end >= written && stat_fd(fd, now) && now.st_size == end) {
        if (::ftruncate(fd, end - written) != 0) {
            // The failure is reported by the caller either way.
        }
    }
#endif
}

#ifndef _WIN32
// Any other program may lock the log too, and hold the lock for as long as it likes. The
// row matters more than the lock: after this long it is appended without it.
constexpr std::chrono::milliseconds LOCK_PATIENCE{2000};

// Takes the log's lock, waiting for it at most LOCK_PATIENCE; says whether it got it.
bool lock_for_a_while(int fd) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point give_up = Clock::now() + LOCK_PATIENCE;
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        // A file system without locks: nothing to wait for.
        if (errno != EWOULDBLOCK) return false;
        const Clock::time_point now = Clock::now();
        if (now >= give_up) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, give_up - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

enum class Created { yes, already_there, not_done };

// Starts a log with its first bytes in one step: they are written to a private file
// beside it, which is then linked to the log's name; the link fails when the log has
// appeared meanwhile. So two programs starting the log at the same moment never leave a
// second mark or header: the one that loses finds an existing log and appends its row.
// Anything else that goes wrong leaves the ordinary path to try, and to report it.
Created create_with(const std::filesystem::path& log, const std::string& bytes) {
    static std::atomic<unsigned> counter{0};
    std::string name = ".";
    name += log.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += '.';
    name += std::to_string(counter++);
    name += ".new";
    const std::filesystem::path temporary = log.parent_path() / name;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return Created::not_done;
    long written;
    do {
        written = write_fd(fd, bytes);
    } while (written < 0 && errno == EINTR);
    const bool complete = close_fd(fd) == 0 && written == static_cast<long>(bytes.size());
    Created outcome = Created::not_done;
    if (complete) {
        if (::link(temporary.c_str(), log.c_str()) == 0) {
            outcome = Created::yes;
        } else if (errno == EEXIST) {
            outcome = Created::already_there;
        }
    }
    ::unlink(temporary.c_str());
    return outcome;
}
#endif

}  // namespace

std::string results_log_name() { return std::string("results_") + PRIMARY_SITE_TAG + ".csv"; }

std::string format_csv_row(const std::vector<std::string>& fields) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += ',';
        const std::string& field = fields[i];
        if (!needs_quotes(field)) {
            row += field;
            continue;
        }
        row += '"';
        for (char c : field) {
            if (c == '"') row += '"';
            row += c;
        }
        row += '"';
    }
    row += "\r\n";
    return row;
}

void append_result_row(const std::filesystem::path& log, std::string_view input,
                       std::string_view accented, std::optional<int> accent_index) {
    stat_buffer before{};
    const bool found = stat_path(log, before);
    const int stat_error = errno;
    bool existed = found && (before.st_mode & S_IFMT) == S_IFREG;
    const std::string row =
        format_csv_row({std::string(input), std::string(accented),
                        accent_index ? std::to_string(*accent_index) : std::string()});

#ifndef _WIN32
    if (!found && stat_error == ENOENT) {
        const std::string first = std::string(BYTE_ORDER_MARK) +
                                  format_csv_row({"Input", "Accented(U+0301)", "AccentIndex"}) +
                                  row;
        switch (create_with(log, first)) {
            case Created::yes:
                return;
            case Created::already_there: {
                // Something took the name meanwhile: another program's new log, which
                // existed just before this program opened it, or a link to a file that
                // does not exist yet, which opening creates and which then gets a header.
                stat_buffer now{};
                existed = stat_path(log, now) && (now.st_mode & S_IFMT) == S_IFREG;
                break;
            }
            case Created::not_done:
                break;
        }
    }
#else
    (void)stat_error;
#endif

    const int fd = open_append(log);
    if (fd < 0) fail(errno, log, "cannot open");
#ifndef _WIN32
    // Another program appending at the same moment must not also find the log empty and
    // write a second mark; the lock is advisory and only this program takes it.
    lock_for_a_while(fd);
#endif

    std::string bytes;
    stat_buffer opened{};
    if (!stat_fd(fd, opened)) {
        const int error = errno;
        close_fd(fd);
        fail(error, log, "cannot examine");
    }
    if (opened.st_size == 0) bytes += BYTE_ORDER_MARK;
    if (!existed) bytes += format_csv_row({"Input", "Accented(U+0301)", "AccentIndex"});
    bytes += row;

    // One write of the whole row: with O_APPEND, another program appending to the same
    // log at the same moment lands before or after it, never inside it.
    long written;
    do {
        written = write_fd(fd, bytes);
    } while (written < 0 && errno == EINTR);
    const int write_error = errno;
    if (written < 0) {
        close_fd(fd);
        fail(write_error, log, "cannot write to");
    }
    if (static_cast<std::size_t>(written) != bytes.size()) {
        remove_partial_row(fd, written);
        close_fd(fd);
        fail(ENOSPC, log, "could only partly write to");
    }
    if (close_fd(fd) != 0 && errno != EINTR) fail(errno, log, "cannot close");
}

}  // namespace lirvanto
