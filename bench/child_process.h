#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lirvanto::bench {

// What a fresh run of this program wrote on one of its streams.
struct ChildRun {
    std::string output;
    bool succeeded = false;  // it exited with status 0
};

// Runs this program again with `args` after its own path, and collects what it writes on
// `stream` (1 or 2) until it exits. Nothing when it could not be started.
std::optional<ChildRun> run_self(const std::vector<std::string>& args, int stream);

}  // namespace lirvanto::bench
