#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace lirvanto {

// What the results log's writer and reader need to know of a file.
struct FileStatus {
    bool regular = false;
    bool directory = false;
    long long size = 0;
    unsigned long long links = 0;
    unsigned long long device = 0;
    unsigned long long inode = 0;

    bool same_file_as(const FileStatus& other) const {
        return device == other.device && inode == other.inode;
    }
};

// The status of whatever `path` names (following links), or nothing with `error` set to
// the errno value.
std::optional<FileStatus> status_of(const std::filesystem::path& path, int& error);

// Where a new file's first bytes can be written to a private name and then linked to the
// real one, so that it appears complete or not at all.
#ifdef _WIN32
inline constexpr bool NEW_FILES_BY_LINK = false;
#else
inline constexpr bool NEW_FILES_BY_LINK = true;
#endif

// Gives `existing` the second name `new_name`; fails with EEXIST when that is taken.
bool link_file(const std::filesystem::path& existing, const std::filesystem::path& new_name,
               int& error);
void remove_file(const std::filesystem::path& path);

// One open file of the results log, on POSIX systems and on Windows alike: binary (no
// newline translation), closed when the handle goes. System calls cut short by a signal
// are repeated. A handle that failed to open says why in open_error().
class LogFile {
  public:
    // Appending: every write goes to the end. `create_new` creates the file or fails with
    // EEXIST; otherwise it is created when missing. `read_too` opens it for reading as
    // well. A FIFO under the name never makes the open wait for a reader.
    static LogFile open_for_appending(const std::filesystem::path& path, bool create_new,
                                      bool read_too);
    // Reading only, without waiting on a FIFO or a device and without ever creating it.
    static LogFile open_for_reading(const std::filesystem::path& path);
    // A new file of this process's own, for writing; fails when the name is taken.
    static LogFile create_private(const std::filesystem::path& path);

    LogFile() = default;
    LogFile(LogFile&& other) noexcept;
    LogFile& operator=(LogFile&& other) noexcept;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile();

    bool is_open() const { return fd_ >= 0; }
    int open_error() const { return open_error_; }

    // Nothing with errno set when the file cannot be examined.
    std::optional<FileStatus> status() const;
    // One read of at most `size` bytes at `offset`: the byte count, or -1.
    long read_at(char* buffer, std::size_t size, long long offset) const;
    // Reads from `offset` until `size` bytes are in or the file ends: the byte count.
    std::size_t read_fully_at(char* buffer, std::size_t size, long long offset) const;
    // One write call of all of `bytes`: the byte count written, or -1 with errno set.
    long write(std::string_view bytes);
    // Takes the file's advisory lock, waiting at most `patience`; says whether it got it.
    // Where there are no such locks, it never does.
    bool lock_for_a_while(std::chrono::milliseconds patience);
    // Takes back the last `written` bytes this handle wrote, but only while the file
    // still ends where they did: bytes another program appended since are never cut away.
    void take_back(long long written);
    // The errno value of a failed close, or 0.
    int close();
    // Closes the file and removes `path`, in the order the system allows: with the file
    // still open (and any lock held) where it can be, after closing it on Windows.
    void close_and_remove(const std::filesystem::path& path);

  private:
    static LogFile open_with(const std::filesystem::path& path, int flags);
    explicit LogFile(int fd, int open_error) : fd_(fd), open_error_(open_error) {}
    int fd_ = -1;
    int open_error_ = 0;
};

}  // namespace lirvanto
