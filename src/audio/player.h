#pragma once

#include <filesystem>

namespace lirvanto::audio {

// The program that plays a file on this platform: "afplay" on macOS, "xdg-open" on other
// systems; null on Windows, where the shell's default action for the file is used.
const char* player_program();

// Starts the platform's player for `file` and returns without waiting for it. The path is
// passed as a single argument, never through a shell, and the player is detached so no
// child is left for this process to reap. Throws Failure (Kind::player) when it cannot be
// started, naming the program.
void start_player(const std::filesystem::path& file);

}  // namespace lirvanto::audio
