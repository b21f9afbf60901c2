#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lirvanto::audio {

// The recordings this run downloaded and handed to a player, by address, so that an
// export can put them beside the word. The files are never removed by the program.
// Any thread.
void remember_download(const std::string& url, const std::filesystem::path& file);
std::optional<std::filesystem::path> downloaded_recording(const std::string& url);

}  // namespace lirvanto::audio
