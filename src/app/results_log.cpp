#include "app/results_log.h"

#include <fcntl.h>
#include <sys/stat.h>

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
    const bool existed =
        LIRVANTO_STAT(log.c_str(), &before) == 0 && (before.st_mode & S_IFMT) == S_IFREG;

    const int fd = LIRVANTO_OPEN(log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (fd < 0) fail(errno, log, "cannot open");

    std::string bytes;
    stat_buffer opened{};
    if (LIRVANTO_FSTAT(fd, &opened) != 0) {
        const int error = errno;
        LIRVANTO_CLOSE(fd);
        fail(error, log, "cannot examine");
    }
    if (opened.st_size == 0) bytes += BYTE_ORDER_MARK;
    if (!existed) bytes += format_csv_row({"Input", "Accented(U+0301)", "AccentIndex"});
    bytes += format_csv_row({std::string(input), std::string(accented),
                             accent_index ? std::to_string(*accent_index) : std::string()});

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
