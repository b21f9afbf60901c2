#pragma once

namespace lirvanto::modules {

// Loads one of the program's own modules (a shared library built beside it) and returns
// the address of its C entry point `entry`, or nullptr (with a line on stderr) when the
// module or the entry is missing. Thread-safe; each module is loaded once and never
// unloaded. `file_name` is e.g. "liblirvanto-net.so".
void* load_late_module(const char* file_name, const char* entry);

}  // namespace lirvanto::modules
