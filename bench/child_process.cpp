/*
 * Starts the running executable again with one of its streams joined to a pipe, and reads that
 * pipe to its end before reaping the child, so that output larger than the pipe can hold does not
 * leave the child blocked on a write while the parent waits.
 */
#include "child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lirvanto::bench {

std::optional<ChildRun> run_self(const std::vector<std::string>& args, int stream) {
    const std::string self = "/proc/self/exe";
    std::vector<std::string> all = {self};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], stream);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own copy of the write end has to go before the reading starts: while it is
    // open, read() would never report the end.
    close(pipe_ends[1]);
    if (rc != 0) {
        close(pipe_ends[0]);
        return std::nullopt;
    }
    ChildRun run;
    char buffer[256];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace lirvanto::bench
