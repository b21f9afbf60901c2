#include "records/results_log.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "lookup/sources/site_settings.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace lirvanto {

namespace {

// The few file calls the log needs, on both kinds of system: binary mode (no newline
// translation) and appending at the end of the file for every write. The log is opened for
// reading too where it may be, to look at its last bytes; `exclusive` creates it or fails.
#ifdef _WIN32
using stat_buffer = struct _stat64;
bool stat_path(const std::filesystem::path& p, stat_buffer& st) {
    return ::_wstat64(p.c_str(), &st) == 0;
}
int open_append(const std::filesystem::path& p, bool exclusive, bool read_too) {
    const int access = read_too ? _O_RDWR : _O_WRONLY;
    return ::_wopen(p.c_str(),
                    access | _O_APPEND | _O_CREAT | _O_BINARY | (exclusive ? _O_EXCL : 0),
                    _S_IREAD | _S_IWRITE);
}
bool stat_fd(int fd, stat_buffer& st) { return ::_fstat64(fd, &st) == 0; }
long read_at(int fd, char* buffer, unsigned size, long long offset) {
    if (::_lseeki64(fd, offset, SEEK_SET) < 0) return -1;
    return ::_read(fd, buffer, size);
}
long write_fd(int fd, const std::string& bytes) {
    return ::_write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
}
int close_fd(int fd) { return ::_close(fd); }
#else
using stat_buffer = struct stat;
bool stat_path(const std::filesystem::path& p, stat_buffer& st) {
    return ::stat(p.c_str(), &st) == 0;
}
// O_NONBLOCK: should the name turn out to be a FIFO after all, opening it must not wait
// for a reader for ever. It changes nothing for a regular file.
int open_append(const std::filesystem::path& p, bool exclusive, bool read_too) {
    const int access = read_too ? O_RDWR : O_WRONLY;
    return ::open(p.c_str(),
                  access | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | (exclusive ? O_EXCL : 0),
                  0666);
}
bool stat_fd(int fd, stat_buffer& st) { return ::fstat(fd, &st) == 0; }
long read_at(int fd, char* buffer, unsigned size, long long offset) {
    return static_cast<long>(::pread(fd, buffer, size, static_cast<off_t>(offset)));
}
long write_fd(int fd, const std::string& bytes) {
    return static_cast<long>(::write(fd, bytes.data(), bytes.size()));
}
int close_fd(int fd) { return ::close(fd); }
#endif

bool is_regular(const stat_buffer& st) { return (st.st_mode & S_IFMT) == S_IFREG; }

bool needs_quotes(std::string_view field) {
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

[[noreturn]] void fail(int error, const std::filesystem::path& log, const char* what) {
    throw std::system_error(error, std::generic_category(),
                            std::string(what) + " the results log " + log.string());
}

// A FIFO or a device under the log's name is never written to: opening one can wait for
// another program, and writing to one loses the row.
[[noreturn]] void refuse(const std::filesystem::path& log, const stat_buffer& st) {
    const bool folder = (st.st_mode & S_IFMT) == S_IFDIR;
    throw std::system_error(
        folder ? EISDIR : EINVAL, std::generic_category(),
        "cannot use the results log " + log.string() + ", which is not a regular file");
}

// An open log of `size` bytes. Whether the next row starts on a line of its own: the log
// is empty, holds only the byte-order mark, or ends with LF. A log that cannot be read is
// taken to end its last line, as every row this program writes does.
bool at_line_start(int fd, bool readable, long long size) {
    if (size <= 0 || !readable) return true;
    char tail[3] = {};
    const unsigned n = size < 3 ? static_cast<unsigned>(size) : 3u;
    long got;
    do {
        got = read_at(fd, tail, n, size - n);
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<long>(n)) return true;
    if (size == 3 && std::string_view(tail, 3) == RESULTS_LOG_BYTE_ORDER_MARK) return true;
    return tail[n - 1] == '\n';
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

// Removes a log that this call created and could not write its first bytes to, so that
// the next row starts it again with the mark and the header. Only while it is still empty
// and still under the log's name: another program's row is never thrown away. Closes `fd`.
void discard_new_log(int fd, const std::filesystem::path& log) {
    stat_buffer open_file{};
    stat_buffer named{};
    const bool unused = stat_fd(fd, open_file) && open_file.st_size == 0 && stat_path(log, named) &&
                        named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino;
#ifdef _WIN32
    // Windows removes no file that is still open.
    close_fd(fd);
    if (unused) ::_wunlink(log.c_str());
#else
    // Removed while the lock is still held: a program of ours waiting for it then finds the
    // file gone and opens the log afresh.
    if (unused) ::unlink(log.c_str());
    close_fd(fd);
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

const std::vector<std::string>& results_log_header() {
    static const std::vector<std::string> header{"Input", "Accented(U+0301)", "AccentIndex"};
    return header;
}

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
    if (found && !is_regular(before)) refuse(log, before);
    bool existed = found;
    const std::string row =
        format_csv_row({std::string(input), std::string(accented),
                        accent_index ? std::to_string(*accent_index) : std::string()});

#ifndef _WIN32
    if (!found && stat_error == ENOENT) {
        const std::string first =
            std::string(RESULTS_LOG_BYTE_ORDER_MARK) + format_csv_row(results_log_header()) + row;
        switch (create_with(log, first)) {
            case Created::yes:
                return;
            case Created::already_there: {
                // Something took the name meanwhile: another program's new log, which
                // existed just before this program opened it, or a link to a file that
                // does not exist yet, which opening creates and which then gets a header.
                stat_buffer now{};
                existed = stat_path(log, now) && is_regular(now);
                break;
            }
            case Created::not_done:
                break;
        }
    }
#else
    (void)stat_error;
#endif

    bool created = false;
    bool readable = true;
    int fd = -1;
    stat_buffer opened{};
    for (int attempt = 0;; ++attempt) {
        // Where no log was found, this call creates it if it can, and then knows it did.
        created = false;
        readable = true;
        fd = -1;
        if (!existed) {
            fd = open_append(log, true, true);
            created = fd >= 0;
            if (fd < 0 && errno != EEXIST) fail(errno, log, "cannot open");
        }
        if (fd < 0) fd = open_append(log, false, true);
        if (fd < 0 && errno == EACCES) {
            readable = false;
            fd = open_append(log, false, false);
        }
        if (fd < 0) fail(errno, log, "cannot open");
#ifndef _WIN32
        // Another program appending at the same moment must not also find the log empty
        // and write a second mark; the lock is advisory and only this program takes it.
        lock_for_a_while(fd);
#endif
        if (!stat_fd(fd, opened)) {
            const int error = errno;
            close_fd(fd);
            fail(error, log, "cannot examine");
        }
        if (!is_regular(opened)) {
            close_fd(fd);
            refuse(log, opened);
        }
        // A new log whose first bytes did not fit is removed by the program that created
        // it, maybe while this one waited for the lock: a row written now would be lost.
        if (opened.st_nlink > 0 || attempt == 2) break;
        close_fd(fd);
        stat_buffer now{};
        existed = stat_path(log, now) && is_regular(now);
    }

    std::string bytes;
    if (opened.st_size == 0) {
        bytes += RESULTS_LOG_BYTE_ORDER_MARK;
    } else if (!at_line_start(fd, readable, opened.st_size)) {
        // The last line was left unfinished (an editor, another program): the row must not
        // run on from it.
        bytes += "\r\n";
    }
    if (!existed) bytes += format_csv_row(results_log_header());
    bytes += row;

    // One write of the whole row: with O_APPEND, another program appending to the same
    // log at the same moment lands before or after it, never inside it.
    long written;
    do {
        written = write_fd(fd, bytes);
    } while (written < 0 && errno == EINTR);
    const int write_error = errno;
    if (written < 0 || static_cast<std::size_t>(written) != bytes.size()) {
        if (written > 0) remove_partial_row(fd, written);
        if (created) {
            discard_new_log(fd, log);
        } else {
            close_fd(fd);
        }
        if (written < 0) fail(write_error, log, "cannot write to");
        fail(ENOSPC, log, "could only partly write to");
    }
    if (close_fd(fd) != 0 && errno != EINTR) fail(errno, log, "cannot close");
}

}  // namespace lirvanto
