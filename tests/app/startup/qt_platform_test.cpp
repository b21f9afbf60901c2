// The platform the program asks Qt for, from the environment at start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/startup/qt_platform.h"

namespace lirvanto {
namespace {

// One environment and the answer wanted for it. A null pointer stands for a variable that is not
// set, "" for one set to nothing, and nullopt for leaving the platform alone.
struct PlatformCase {
    const char* name;
    const char* qt_qpa_platform;
    const char* wayland_display;
    const char* display;
    std::optional<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of its raw bytes.
void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.name; }

class PreferredPlatform : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PreferredPlatform, Chooses) {
    const auto& c = GetParam();
    EXPECT_EQ(preferred_qt_platform(c.qt_qpa_platform, c.wayland_display, c.display), c.expected);
}

// "xcb" is expected just where both displays are named and QT_QPA_PLATFORM is null or empty. The
// names become parts of the test names, so they must be unique and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferredPlatform,
    ::testing::Values(
        PlatformCase{"WaylandWithXWaylandGoesThroughXcb", nullptr, "wayland-0", ":0", "xcb"},
        PlatformCase{"EmptyPlatformCountsAsUnset", "", "wayland-0", ":0", "xcb"},
        PlatformCase{"UsersWaylandChoiceStands", "wayland", "wayland-0", ":0", std::nullopt},
        PlatformCase{"UsersOtherChoiceStands", "offscreen", "wayland-0", ":0", std::nullopt},
        PlatformCase{"WaylandWithoutXWayland", nullptr, "wayland-0", nullptr, std::nullopt},
        PlatformCase{"WaylandWithEmptyDisplay", nullptr, "wayland-0", "", std::nullopt},
        PlatformCase{"X11Session", nullptr, nullptr, ":0", std::nullopt},
        PlatformCase{"X11SessionWithEmptyWaylandDisplay", nullptr, "", ":0", std::nullopt},
        PlatformCase{"NoDisplayAtAll", nullptr, nullptr, nullptr, std::nullopt}),
    [](const ::testing::TestParamInfo<PlatformCase>& param_info) { return param_info.param.name; });

#if !defined(__APPLE__) && !defined(_WIN32)
// Sets or unsets one environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string, because setenv or unsetenv may invalidate what getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that was unset before is unset again, not left empty.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // The pointer is kept, not the text, so the name must outlive the object; the tests pass
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Takes the list by value because argv needs writable characters that stay alive through the call.
// The result is read with argc as it stands after the call, so an added pair of arguments is
// counted, and it is copied out before args goes.
std::vector<std::string> arguments_for_qt(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    char** qt_argv = qt_arguments(argc, argv.data());
    std::vector<std::string> out(qt_argv, qt_argv + argc);
    EXPECT_EQ(qt_argv[argc], nullptr);
    return out;
}

// The pair goes in right after the program's name, ahead of the user's own -platform, turning
// three arguments into five.
TEST(QtArguments, PutTheChosenPlatformFirst) {
    const ScopedEnv platform("QT_QPA_PLATFORM", nullptr);
    const ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-1");
    const ScopedEnv x11("DISPLAY", ":1");
    EXPECT_EQ(arguments_for_qt({"lirvanto", "-platform", "offscreen"}),
              (std::vector<std::string>{"lirvanto", "-platform", "xcb", "-platform", "offscreen"}));
    EXPECT_EQ(arguments_for_qt({"lirvanto"}),
              (std::vector<std::string>{"lirvanto", "-platform", "xcb"}));
}

// Both displays are set as in the test above; the user's QT_QPA_PLATFORM alone makes the
// difference.
TEST(QtArguments, AreLeftAloneWithoutAChoice) {
    const ScopedEnv platform("QT_QPA_PLATFORM", "wayland");
    const ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-1");
    const ScopedEnv x11("DISPLAY", ":1");
    EXPECT_EQ(arguments_for_qt({"lirvanto", "-x"}), (std::vector<std::string>{"lirvanto", "-x"}));
}
#endif

}  // namespace
}  // namespace lirvanto
