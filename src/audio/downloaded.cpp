/*
 * Keeps one process-wide map from a recording's address to its file, which both functions reach
 * only while holding the same mutex.
 */
#include "audio/downloaded.h"

#include <map>
#include <mutex>

namespace lirvanto::audio {

namespace {

std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::filesystem::path>& files() {
    // Never deleted, so a thread still running during static destruction cannot meet a destroyed
    // map.
    static auto* map = new std::map<std::string, std::filesystem::path>();  // lives to the end
    return *map;
}

}  // namespace

void remember_download(const std::string& url, const std::filesystem::path& file) {
    const std::lock_guard<std::mutex> guard(lock());
    // A repeated address replaces the earlier path.
    files()[url] = file;
}

std::optional<std::filesystem::path> downloaded_recording(const std::string& url) {
    const std::lock_guard<std::mutex> guard(lock());
    const auto found = files().find(url);
    if (found == files().end()) return std::nullopt;
    return found->second;
}

}  // namespace lirvanto::audio
