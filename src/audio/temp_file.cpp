#include "audio/temp_file.h"

#include "audio/failure.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <random>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lirvanto::audio {

namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error) {
    throw Failure(Failure::Kind::temp_file,
                  what + " " + path.string() + ": " + std::generic_category().message(error));
}

#ifdef _WIN32

using Size = unsigned int;

// The per-user temporary directory's ACL keeps other users out; _O_EXCL guarantees a file
// of our own, _O_NOINHERIT keeps it from players started meanwhile.
int create_unique(const std::filesystem::path& dir, std::filesystem::path& path) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = dir / ("lirvanto-" + std::to_string(random()) + ".mp3");
        int fd = -1;
        const errno_t error =
            _wsopen_s(&fd, path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                      _SH_DENYNO, _S_IREAD | _S_IWRITE);
        if (error == 0) return fd;
        if (error != EEXIST) fail("could not create", path, error);
    }
    fail("could not create", path, EEXIST);
}

int write_some(int fd, const char* data, std::size_t size) {
    return _write(fd, data, static_cast<Size>(size > (1u << 30) ? (1u << 30) : size));
}
int close_file(int fd) { return _close(fd); }

#else

// mkostemps creates the file with mode 0600 and O_EXCL in one step, so it is never
// visible with wider rights; O_CLOEXEC keeps it out of a player another worker forks.
int create_unique(const std::filesystem::path& dir, std::filesystem::path& path) {
    std::string pattern = (dir / "lirvanto-XXXXXX.mp3").string();
    const int fd = mkostemps(pattern.data(), 4, O_CLOEXEC);
    path = pattern;
    if (fd < 0) fail("could not create a temporary file in", dir, errno);
    return fd;
}

ssize_t write_some(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
int close_file(int fd) { return ::close(fd); }

#endif

// A file cut short is of no use to any player, and a full disk would keep it for good.
void discard(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

std::filesystem::path write_temp_audio(std::string_view body) {
    std::error_code dir_error;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(dir_error);
    if (dir_error) {
        throw Failure(Failure::Kind::temp_file,
                      "no usable temporary directory: " + dir_error.message());
    }
    std::filesystem::path path;
    const int fd = create_unique(dir, path);
    std::size_t written = 0;
    while (written < body.size()) {
        const auto n = write_some(fd, body.data() + written, body.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            close_file(fd);
            discard(path);
            fail("could not write", path, error);
        }
        written += static_cast<std::size_t>(n);
    }
    if (close_file(fd) != 0) {
        const int error = errno;
        discard(path);
        fail("could not write", path, error);
    }
    return path;
}

}  // namespace lirvanto::audio
