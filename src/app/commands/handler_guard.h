#pragma once

#include <functional>

namespace lirvanto {

// Runs a UI handler so that no exception ever reaches Qt's event loop. A failure that
// leaves the handler (the log cannot be written, a fault while reading a page) is
// reported as one line on standard error; whatever the handler changed before it failed
// stays changed, and the window keeps running.
void run_handler(const char* name, const std::function<void()>& handler) noexcept;

}  // namespace lirvanto
