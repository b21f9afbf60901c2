#pragma once

namespace lirvanto {

// Whether the arguments ask for anything but the window. Without arguments the program
// opens its window; macOS's old "-psn_" argument from the Finder asks for nothing either.
bool has_command_line_request(int argc, char** argv);

// Runs what the arguments ask for without a display, and gives the exit status:
// "--export-anki FILE.apkg" writes the results log in the working directory as an Anki
// deck (0, or 1 with the reason on standard error), "--help" explains the options (0),
// anything else gets the usage line (2).
int run_command_line(int argc, char** argv);

}  // namespace lirvanto
