#include "records/results_log.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "lookup/sources/site_settings.h"
#include "records/log_file.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace lirvanto {

namespace {

// Any other program may lock the log too, and hold the lock for as long as it likes. The
// row matters more than the lock: after this long it is appended without it.
constexpr std::chrono::milliseconds LOCK_PATIENCE{2000};

// A new log whose first bytes did not fit is removed by the program that created it,
// maybe while this one waited for its lock; the log is opened afresh then, this many
// times in all. The last open is used whatever it finds, so a log that keeps vanishing
// still gets the row.
constexpr int MAX_OPENS = 3;

bool needs_quotes(std::string_view field) {
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

[[noreturn]] void fail(int error, const std::filesystem::path& log, const char* what) {
    throw std::system_error(error, std::generic_category(),
                            std::string(what) + " the results log " + log.string());
}

// A FIFO or a device under the log's name is never written to: opening one can wait for
// another program, and writing to one loses the row.
[[noreturn]] void refuse(const std::filesystem::path& log, const FileStatus& status) {
    throw std::system_error(
        status.directory ? EISDIR : EINVAL, std::generic_category(),
        "cannot use the results log " + log.string() + ", which is not a regular file");
}

bool names_regular_file(const std::filesystem::path& log) {
    int error = 0;
    const std::optional<FileStatus> now = status_of(log, error);
    return now && now->regular;
}

std::string data_row(std::string_view input, std::string_view accented,
                     std::optional<int> accent_index) {
    return format_csv_row({std::string(input), std::string(accented),
                           accent_index ? std::to_string(*accent_index) : std::string()});
}

// An open log of `size` bytes. Whether the next row starts on a line of its own: the log
// is empty, holds only the byte-order mark, or ends with LF. A log that cannot be read is
// taken to end its last line, as every row this program writes does.
bool at_line_start(const LogFile& file, bool readable, long long size) {
    if (size <= 0 || !readable) return true;
    char tail[3] = {};
    const std::size_t n = size < 3 ? static_cast<std::size_t>(size) : 3u;
    if (file.read_at(tail, n, size - static_cast<long long>(n)) != static_cast<long>(n))
        return true;
    if (size == 3 && std::string_view(tail, 3) == RESULTS_LOG_BYTE_ORDER_MARK) return true;
    return tail[n - 1] == '\n';
}

enum class Created { yes, already_there, not_done };

// Starts a log with its first bytes in one step: they are written to a private file
// beside it, which is then linked to the log's name; the link fails when the log has
// appeared meanwhile. So two programs starting the log at the same moment never leave a
// second mark or header: the one that loses finds an existing log and appends its row.
// Anything else that goes wrong leaves the ordinary path to try, and to report it.
Created create_with(const std::filesystem::path& log, const std::string& bytes) {
    if constexpr (!NEW_FILES_BY_LINK) return Created::not_done;
    static std::atomic<unsigned> counter{0};
    std::string name = ".";
    name += log.filename().string();
    name += '.';
#ifndef _WIN32
    name += std::to_string(::getpid());
#endif
    name += '.';
    name += std::to_string(counter++);
    name += ".new";
    const std::filesystem::path temporary = log.parent_path() / name;
    LogFile file = LogFile::create_private(temporary);
    if (!file.is_open()) return Created::not_done;
    const long written = file.write(bytes);
    const bool complete = file.close() == 0 && written == static_cast<long>(bytes.size());
    Created outcome = Created::not_done;
    int error = 0;
    if (complete) {
        if (link_file(temporary, log, error)) {
            outcome = Created::yes;
        } else if (error == EEXIST) {
            outcome = Created::already_there;
        }
    }
    remove_file(temporary);
    return outcome;
}

// The log as this call holds it open.
struct OpenLog {
    LogFile file;
    FileStatus status;
    bool created = false;  // this call created the file
    bool readable = true;  // its last bytes can be read back
};

// Opens the log once: creates it where `existed` says there was none, and otherwise (or
// when another program created it first) opens it for appending, read-write if allowed.
OpenLog open_once(const std::filesystem::path& log, bool existed) {
    OpenLog open;
    if (!existed) {
        open.file = LogFile::open_for_appending(log, true, true);
        open.created = open.file.is_open();
        if (!open.file.is_open() && open.file.open_error() != EEXIST)
            fail(open.file.open_error(), log, "cannot open");
    }
    if (!open.file.is_open()) open.file = LogFile::open_for_appending(log, false, true);
    if (!open.file.is_open() && open.file.open_error() == EACCES) {
        open.readable = false;
        open.file = LogFile::open_for_appending(log, false, false);
    }
    if (!open.file.is_open()) fail(open.file.open_error(), log, "cannot open");
    // Another program appending at the same moment must not also find the log empty and
    // write a second mark; the lock is advisory and only this program takes it.
    open.file.lock_for_a_while(LOCK_PATIENCE);
    const std::optional<FileStatus> status = open.file.status();
    if (!status) fail(errno, log, "cannot examine");
    if (!status->regular) refuse(log, *status);
    open.status = *status;
    return open;
}

// Opens the log to append to, and says in `existed` whether it was there before.
OpenLog open_log(const std::filesystem::path& log, bool& existed) {
    for (int opens = 1;; ++opens) {
        OpenLog open = open_once(log, existed);
        if (open.status.links > 0 || opens == MAX_OPENS) return open;
        open.file.close();
        existed = names_regular_file(log);
    }
}

// What goes to the end of the open log: the mark when it is empty, a line ending when its
// last line was left unfinished (an editor, another program), the header when it is new,
// then the row.
std::string bytes_to_append(const OpenLog& open, bool existed, const std::string& row) {
    std::string bytes;
    if (open.status.size == 0) {
        bytes += RESULTS_LOG_BYTE_ORDER_MARK;
    } else if (!at_line_start(open.file, open.readable, open.status.size)) {
        bytes += "\r\n";
    }
    if (!existed) bytes += format_csv_row(results_log_header());
    bytes += row;
    return bytes;
}

// Removes a log that this call created and could not write its first bytes to, so that
// the next row starts it again with the mark and the header. Only while it is still empty
// and still under the log's name: another program's row is never thrown away. Removed
// while the lock is still held where the system allows, so that a program of ours
// waiting for it then finds the file gone and opens the log afresh.
void discard_new_log(OpenLog& open, const std::filesystem::path& log) {
    const std::optional<FileStatus> now = open.file.status();
    int error = 0;
    const std::optional<FileStatus> named = status_of(log, error);
    const bool unused = now && now->size == 0 && named && named->same_file_as(*now);
    if (unused) {
        open.file.close_and_remove(log);
    } else {
        open.file.close();
    }
}

// One write of the whole row: with O_APPEND, another program appending to the same log
// at the same moment lands before or after it, never inside it. A row that did not fit
// (a full disk, a file size limit) is taken back, so the log never holds a cut row.
void write_whole(OpenLog& open, const std::filesystem::path& log, const std::string& bytes) {
    const long written = open.file.write(bytes);
    const int write_error = errno;
    if (written >= 0 && static_cast<std::size_t>(written) == bytes.size()) {
        if (const int error = open.file.close(); error != 0) fail(error, log, "cannot close");
        return;
    }
    if (written > 0) open.file.take_back(written);
    if (open.created) {
        discard_new_log(open, log);
    } else {
        open.file.close();
    }
    if (written < 0) fail(write_error, log, "cannot write to");
    fail(ENOSPC, log, "could only partly write to");
}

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
    int stat_error = 0;
    const std::optional<FileStatus> before = status_of(log, stat_error);
    if (before && !before->regular) refuse(log, *before);
    bool existed = before.has_value();
    const std::string row = data_row(input, accented, accent_index);

    if (!existed && stat_error == ENOENT) {
        const std::string first =
            std::string(RESULTS_LOG_BYTE_ORDER_MARK) + format_csv_row(results_log_header()) + row;
        switch (create_with(log, first)) {
            case Created::yes:
                return;
            case Created::already_there:
                // Something took the name meanwhile: another program's new log, which
                // existed just before this program opened it, or a link to a file that
                // does not exist yet, which opening creates and which then gets a header.
                existed = names_regular_file(log);
                break;
            case Created::not_done:
                break;
        }
    }

    OpenLog open = open_log(log, existed);
    write_whole(open, log, bytes_to_append(open, existed, row));
}

}  // namespace lirvanto
