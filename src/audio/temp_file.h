#pragma once

#include <filesystem>
#include <string_view>

namespace lirvanto::audio {

// Writes `body` to a new file in the system's temporary directory (TMPDIR is honoured)
// whose unique name ends in ".mp3", readable and writable by the user only from the moment
// it exists, and returns its path. The file is never removed once written: the player may
// still be reading it long after. A file that could not be written in full is removed
// again. Throws Failure (Kind::temp_file) with a description.
std::filesystem::path write_temp_audio(std::string_view body);

}  // namespace lirvanto::audio
