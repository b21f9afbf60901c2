/*
 * Wraps a file descriptor in an owner that can be moved but not copied, with one set of calls over
 * both POSIX and Windows. The open functions differ only in their flags and meet in open_with(),
 * which keeps either a descriptor or the errno of the failure. Callers therefore check the open
 * first, then ask status() what kind of file they got before reading. Appending goes through
 * lock_for_a_while(), write() and, for a write cut short, take_back(), which relies on the file
 * position that write left behind.
 */
#include "records/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace lirvanto {

namespace {

#ifdef _WIN32
using stat_buffer = struct _stat64;
#else
using stat_buffer = struct stat;
#endif

// A FIFO or a device leaves both regular and directory false, since the type bits are compared
// whole.
FileStatus to_status(const stat_buffer& st) {
    FileStatus status;
    status.regular = (st.st_mode & S_IFMT) == S_IFREG;
    status.directory = (st.st_mode & S_IFMT) == S_IFDIR;
    status.size = static_cast<long long>(st.st_size);
    status.links = static_cast<unsigned long long>(st.st_nlink);
    status.device = static_cast<unsigned long long>(st.st_dev);
    status.inode = static_cast<unsigned long long>(st.st_ino);
    return status;
}

// Repeats a system call that a signal cut short.
template <typename Call>
auto retried(Call call) {
    for (;;) {
        const auto result = call();
        if (!(result < 0 && errno == EINTR)) return result;
    }
}

#ifdef _WIN32
int open_file(const std::filesystem::path& path, int flags) {
    // Without _O_BINARY the runtime would translate line ends, and byte counts would no longer
    // match file sizes and offsets.
    return ::_wopen(path.c_str(), flags | _O_BINARY, _S_IREAD | _S_IWRITE);
}
constexpr int APPEND_FLAGS = _O_APPEND | _O_CREAT;
constexpr int CREATE_NEW = _O_EXCL;
constexpr int READ_WRITE = _O_RDWR;
constexpr int WRITE_ONLY = _O_WRONLY;
constexpr int READ_ONLY_FLAGS = _O_RDONLY;
constexpr int PRIVATE_FLAGS = _O_WRONLY | _O_CREAT | _O_EXCL;
#else
int open_file(const std::filesystem::path& path, int flags) {
    return retried([&] { return ::open(path.c_str(), flags | O_CLOEXEC, 0666); });
}
// O_NONBLOCK: should the name turn out to be a FIFO after all, opening it must not wait
// for a reader for ever. It changes nothing for a regular file.
constexpr int APPEND_FLAGS = O_APPEND | O_CREAT | O_NONBLOCK;
constexpr int CREATE_NEW = O_EXCL;
constexpr int READ_WRITE = O_RDWR;
constexpr int WRITE_ONLY = O_WRONLY;
constexpr int READ_ONLY_FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY;
// O_EXCL makes the open fail with EEXIST when the name is taken, so an existing file is never
// written over.
constexpr int PRIVATE_FLAGS = O_WRONLY | O_CREAT | O_EXCL;
#endif

}  // namespace

std::optional<FileStatus> status_of(const std::filesystem::path& path, int& error) {
    stat_buffer st{};
#ifdef _WIN32
    const bool found = ::_wstat64(path.c_str(), &st) == 0;
#else
    const bool found = ::stat(path.c_str(), &st) == 0;
#endif
    if (!found) {
        error = errno;
        return std::nullopt;
    }
    error = 0;
    return to_status(st);
}

// An existing new_name is not replaced: the link fails with EEXIST. On Windows it fails every time
// with ENOTSUP.
bool link_file(const std::filesystem::path& existing, const std::filesystem::path& new_name,
               int& error) {
#ifdef _WIN32
    (void)existing;
    (void)new_name;
    error = ENOTSUP;
    return false;
#else
    if (::link(existing.c_str(), new_name.c_str()) == 0) return true;
    error = errno;
    return false;
#endif
}

void remove_file(const std::filesystem::path& path) {
#ifdef _WIN32
    ::_wunlink(path.c_str());
#else
    ::unlink(path.c_str());
#endif
}

LogFile LogFile::open_for_appending(const std::filesystem::path& path, bool create_new,
                                    bool read_too) {
    return open_with(
        path, (read_too ? READ_WRITE : WRITE_ONLY) | APPEND_FLAGS | (create_new ? CREATE_NEW : 0));
}

LogFile LogFile::open_for_reading(const std::filesystem::path& path) {
    return open_with(path, READ_ONLY_FLAGS);
}

LogFile LogFile::create_private(const std::filesystem::path& path) {
    return open_with(path, PRIVATE_FLAGS);
}

LogFile LogFile::open_with(const std::filesystem::path& path, int flags) {
    const int fd = open_file(path, flags);
    // errno is read straight after the open, before another call can overwrite it.
    return LogFile(fd, fd < 0 ? errno : 0);
}

// The source is left with -1, so its destructor closes nothing and the descriptor has one owner.
LogFile::LogFile(LogFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), open_error_(other.open_error_) {}

LogFile& LogFile::operator=(LogFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        open_error_ = other.open_error_;
    }
    return *this;
}

LogFile::~LogFile() { close(); }

std::optional<FileStatus> LogFile::status() const {
    stat_buffer st{};
#ifdef _WIN32
    const bool done = ::_fstat64(fd_, &st) == 0;
#else
    const bool done = ::fstat(fd_, &st) == 0;
#endif
    if (!done) return std::nullopt;
    return to_status(st);
}

long LogFile::read_at(char* buffer, std::size_t size, long long offset) const {
#ifdef _WIN32
    if (::_lseeki64(fd_, offset, SEEK_SET) < 0) return -1;
    return ::_read(fd_, buffer, static_cast<unsigned>(size));
#else
    // pread() leaves the file position alone, so a read does not disturb the one take_back() looks
    // up.
    return static_cast<long>(
        retried([&] { return ::pread(fd_, buffer, size, static_cast<off_t>(offset)); }));
#endif
}

// Goes on after short reads and stops at the end of the file or an error. The count alone does not
// say which: a file of 60 bytes asked for 100 gives 60, as does a failure after 60.
std::size_t LogFile::read_fully_at(char* buffer, std::size_t size, long long offset) const {
    std::size_t got = 0;
    while (got < size) {
        const long n = read_at(buffer + got, size - got, offset + static_cast<long long>(got));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// One write call, repeated only when a signal stopped it before any byte went out. It may write
// fewer bytes than given, so the caller has to compare the count.
long LogFile::write(std::string_view bytes) {
#ifdef _WIN32
    return ::_write(fd_, bytes.data(), static_cast<unsigned>(bytes.size()));
#else
    return static_cast<long>(retried([&] { return ::write(fd_, bytes.data(), bytes.size()); }));
#endif
}

// Polls, because a blocking flock() has no time limit. With a patience of 10 ms the tries come at
// about 0, 1, 3, 7 and 10 ms, the last pause being cut from 8 to 3. The deadline is checked after
// a failed try, so zero patience still tries once.
bool LogFile::lock_for_a_while(std::chrono::milliseconds patience) {
#ifdef _WIN32
    (void)patience;
    return false;
#else
    using Clock = std::chrono::steady_clock;
    const Clock::time_point give_up = Clock::now() + patience;
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        // A file system without locks: nothing to wait for.
        if (errno != EWOULDBLOCK) return false;
        const Clock::time_point now = Clock::now();
        if (now >= give_up) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, give_up - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
#endif
}

void LogFile::take_back(long long written) {
#ifdef _WIN32
    const long long end = ::_lseeki64(fd_, 0, SEEK_CUR);
#else
    const long long end = ::lseek(fd_, 0, SEEK_CUR);
#endif
    const std::optional<FileStatus> now = status();
    // Cuts only while the file still ends where the last write ended; if another writer has
    // appended since, its bytes would go instead. With the position and size at 120 and 20 bytes
    // written, the file goes back to 100.
    if (end < written || !now || now->size != end) return;
        // A failure here is reported by the caller's failed write either way.
#ifdef _WIN32
    if (::_chsize_s(fd_, end - written) != 0) return;
#else
    if (::ftruncate(fd_, static_cast<off_t>(end - written)) != 0) return;
#endif
}

int LogFile::close() {
    if (fd_ < 0) return 0;
    // The member is cleared first, so a second close() or the destructor cannot close a number the
    // system has since given to another file.
    const int fd = std::exchange(fd_, -1);
#ifdef _WIN32
    const int result = ::_close(fd);
#else
    const int result = ::close(fd);
#endif
    // After EINTR the descriptor is gone all the same, and the bytes were written.
    return result == 0 || errno == EINTR ? 0 : errno;
}

void LogFile::close_and_remove(const std::filesystem::path& path) {
#ifdef _WIN32
    // Windows removes no file that is still open.
    close();
    remove_file(path);
#else
    // The name goes while the descriptor is open, so a lock held through it lasts until the file
    // can no longer be found there.
    remove_file(path);
    close();
#endif
}

}  // namespace lirvanto
