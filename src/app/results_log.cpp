#include "app/results_log.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "lookup/site_settings.h"

#ifdef _WIN32
#include <io.h>
#define LIRVANTO_OPEN(path, flags, mode) ::_wopen(path, (flags) | _O_BINARY, mode)
#define LIRVANTO_WRITE ::_write
#define LIRVANTO_CLOSE ::_close
#define LIRVANTO_FSTAT ::_fstat64
#define LIRVANTO_STAT ::_wstat64
using stat_buffer = struct _stat64;
#else
#include <sys/file.h>
#include <unistd.h>
#define LIRVANTO_OPEN(path, flags, mode) ::open(path, (flags) | O_CLOEXEC, mode)
#define LIRVANTO_WRITE ::write
#define LIRVANTO_CLOSE ::close
#define LIRVANTO_FSTAT ::fstat
#define LIRVANTO_STAT ::stat
using stat_buffer = struct stat;
#endif

namespace lirvanto {

namespace {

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
    if (end >= written && ::fstat(fd, &now) == 0 && now.st_size == end) {
        if (::ftruncate(fd, end - written) != 0) {
            // The failure is reported by the caller either way.
        }
    }
#endif
}

#ifndef _WIN32
enum class Created { yes, already_there, not_done };

// Starts a log with its first bytes in one step: they are written to a private file
// beside it, which is then linked to the log's name; the link fails when the log has
// appeared meanwhile. So two programs starting the log at the same moment never leave a
// second mark or header: the one that loses finds an existing log and appends its row.
// Anything else that goes wrong leaves the ordinary path to try, and to report it.
Created create_with(const std::filesystem::path& log, std::string_view bytes) {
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
    ssize_t written;
    do {
        written = ::write(fd, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    const bool complete = ::close(fd) == 0 && written == static_cast<ssize_t>(bytes.size());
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
    const bool found = LIRVANTO_STAT(log.c_str(), &before) == 0;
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
            case Created::already_there:
                existed = true;  // it existed just before this program opened it
                break;
            case Created::not_done:
                break;
        }
    }
#else
    (void)stat_error;
#endif

    const int fd = LIRVANTO_OPEN(log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (fd < 0) fail(errno, log, "cannot open");
#ifndef _WIN32
    // Another program appending at the same moment must not also find the log empty and
    // write a second mark; the lock is advisory and only this program takes it.
    ::flock(fd, LOCK_EX);
#endif

    std::string bytes;
    stat_buffer opened{};
    if (LIRVANTO_FSTAT(fd, &opened) != 0) {
        const int error = errno;
        LIRVANTO_CLOSE(fd);
        fail(error, log, "cannot examine");
    }
    if (opened.st_size == 0) bytes += BYTE_ORDER_MARK;
    if (!existed) bytes += format_csv_row({"Input", "Accented(U+0301)", "AccentIndex"});
    bytes += row;

    // One write of the whole row: with O_APPEND, another program appending to the same
    // log at the same moment lands before or after it, never inside it.
    long written;
    do {
        written = static_cast<long>(LIRVANTO_WRITE(fd, bytes.data(), bytes.size()));
    } while (written < 0 && errno == EINTR);
    const int write_error = errno;
    if (written < 0) {
        LIRVANTO_CLOSE(fd);
        fail(write_error, log, "cannot write to");
    }
    if (static_cast<std::size_t>(written) != bytes.size()) {
        remove_partial_row(fd, written);
        LIRVANTO_CLOSE(fd);
        fail(ENOSPC, log, "could only partly write to");
    }
    if (LIRVANTO_CLOSE(fd) != 0 && errno != EINTR) fail(errno, log, "cannot close");
}

}  // namespace lirvanto
