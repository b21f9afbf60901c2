#include "app/startup/qt_platform.h"

#include <cstdlib>
#include <vector>

namespace lirvanto {

namespace {

// Qt treats an empty variable as an unset one, and so does this choice.
bool is_set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

std::optional<std::string> preferred_qt_platform(const char* qt_qpa_platform,
                                                 const char* wayland_display, const char* display) {
    if (is_set(qt_qpa_platform)) return std::nullopt;
    if (is_set(wayland_display) && is_set(display)) return "xcb";
    return std::nullopt;
}

char** qt_arguments(int& argc, char** argv) {
    // The platform goes to Qt as an argument rather than through the environment, which
    // the players the program starts would inherit. It comes first, so that a
    // "-platform" given on the command line still wins.
    static std::string option = "-platform";
    static std::optional<std::string> platform;
#if !defined(__APPLE__) && !defined(_WIN32)
    platform = preferred_qt_platform(std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"),
                                     std::getenv("DISPLAY"));
#endif
    static std::vector<char*> args;
    args.assign(argv, argv + argc);
    if (platform && !args.empty()) args.insert(args.begin() + 1, {option.data(), platform->data()});
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    return args.data();
}

}  // namespace lirvanto
