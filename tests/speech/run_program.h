/*
 * Starts a program with its standard output on a pipe, reads the pipe to its end and then collects
 * the exit status.
 */
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace lirvanto::test {

struct ProgramOutput {
    // -1 when the program did not exit by itself, for example when a signal killed it.
    int exit_status;
    std::string standard_output;
};

// Runs a program found on PATH with an argument list, no shell, and collects its standard
// output; nullopt when it cannot be started.
inline std::optional<ProgramOutput> run_program(const std::vector<std::string>& args) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    std::string out;
    char buf[4096];
    // Read before waiting: a child that fills the pipe would otherwise block for ever. The loop
    // ends only because the parent has already closed its own write end.
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) out.append(buf, buf + n);
    ::close(pipe_fds[0]);
    // Checked this late so that both pipe ends are closed on failure too.
    if (spawned != 0) return std::nullopt;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ProgramOutput{WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace lirvanto::test
