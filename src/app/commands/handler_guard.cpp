/*
 * Calls a handler and turns whatever it throws into one line on standard error.
 */
#include "app/commands/handler_guard.h"

#include <cstdio>
#include <exception>
#include <string>

namespace lirvanto {

namespace {

void report(const char* name, const char* what) {
    std::string line = std::string("lirvanto: ") + name + " failed: " + what;
    // One line, whatever the description holds.
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

void run_handler(const char* name, const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& e) {
        // Building the line allocates and may throw itself; leaving a noexcept function that way
        // would end the program. The fallback is a fixed string that needs no allocation.
        try {
            report(name, e.what());
        } catch (...) {
            std::fputs("lirvanto: a handler failed\n", stderr);
        }
    } catch (...) {
        try {
            report(name, "unknown error");
        } catch (...) {
            std::fputs("lirvanto: a handler failed\n", stderr);
        }
    }
}

}  // namespace lirvanto
