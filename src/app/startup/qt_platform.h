#pragma once

#include <optional>
#include <string>

namespace lirvanto {

// The Qt platform plug-in the program asks for at start, or nothing to leave the choice
// to Qt, from the values of QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY (null when
// unset). On a Wayland session with XWayland it is "xcb": a Wayland client may read the
// clipboard only while one of its windows has the focus, and the clipboard monitor is
// there for words copied in other windows. A platform the user set stands.
std::optional<std::string> preferred_qt_platform(const char* qt_qpa_platform,
                                                 const char* wayland_display, const char* display);

// The arguments for QApplication: `argv` with "-platform NAME" put first when the
// environment calls for a platform (above; never on macOS or Windows). Updates `argc`;
// the array lives as long as the process.
char** qt_arguments(int& argc, char** argv);

}  // namespace lirvanto
