#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lirvanto::espeak {

// The program's name, without the platform's suffix.
inline constexpr const char* PROGRAM_NAME = "espeak-ng";

// Where the platform's installers put espeak-ng when it may not be on PATH: the Windows
// installer's folders under Program Files, and Homebrew's bin folders on macOS (a program
// started from the Finder gets no shell PATH). Empty elsewhere.
QStringList usual_install_places();

// Looks for espeak-ng on PATH, then in usual_install_places(); the absolute path, or
// nullopt when it is nowhere. Any thread; it reads the file system, so not on the UI
// thread.
std::optional<QString> find_espeak_program();

}  // namespace lirvanto::espeak
