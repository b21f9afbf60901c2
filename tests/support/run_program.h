#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace lirvanto::test {

// How a program run ended: its exit status (-1 when it did not exit or could not start)
// and what it wrote.
struct ProgramOutcome {
    int status = -1;
    std::string out, err;
};

inline std::string read_whole_file(const std::filesystem::path& path) {
    std::ostringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
}

// Runs `args` (the program first) to its end, with standard output and error caught in
// files in `scratch`; with `environment` when given (else this process's) and in
// `working_dir` when given.
inline ProgramOutcome run_program(std::vector<std::string> args,
                                  const std::filesystem::path& scratch,
                                  std::optional<std::vector<std::string>> environment = {},
                                  const std::optional<std::filesystem::path>& working_dir = {}) {
    const std::filesystem::path out = scratch / "..stdout", err = scratch / "..stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (working_dir) posix_spawn_file_actions_addchdir_np(&actions, working_dir->c_str());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    if (environment) {
        for (auto& e : *environment) env.push_back(e.data());
        env.push_back(nullptr);
    }
    pid_t pid = 0;
    ProgramOutcome r;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(),
                               environment ? env.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0) {
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        r.out = read_whole_file(out);
        r.err = read_whole_file(err);
    }
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    std::filesystem::remove(err, ignored);
    return r;
}

}  // namespace lirvanto::test
