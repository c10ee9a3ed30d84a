// A real program run as a user would start it, for the tests that check what
// a whole process does: its settings, exit code and output.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/slurp.h"

extern char** environ;

namespace gesterr::test {

struct ProgramRun {
    int code = -1;  // the exit code, 128 + n for a signal, -1 when it never ran
    std::string out, err;
};

// Starts argv[0] (a path) with the rest of argv as its arguments, passed as
// they are (no shell), and this process's environment less its MORVANE_
// settings, plus `settings` ("NAME=value"), standard input from /dev/null;
// standard output and error go to files in `folder`. The program starts in
// `working` when one is given, in this process's folder otherwise. Returns
// its process id, -1 when it could not start.
inline pid_t start_command(std::vector<std::string> argv, const std::vector<std::string>& settings,
                           const std::filesystem::path& folder, const std::filesystem::path& working = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "MORVANE_", 8) != 0) env.emplace_back(*e);
    env.insert(env.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);

    const std::string out = (folder / "stdout").string(), err = (folder / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!working.empty()) posix_spawn_file_actions_addchdir_np(&actions, working.c_str());
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The same for a program started with no arguments.
inline pid_t start_program(const std::string& program, const std::vector<std::string>& settings,
                           const std::filesystem::path& folder, const std::filesystem::path& working = {}) {
    return start_command({program}, settings, folder, working);
}

// Waits for the program that start_program or start_command started with `folder` to end.
inline ProgramRun finish_program(pid_t pid, const std::filesystem::path& folder) {
    ProgramRun r;
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    r.out = slurp(folder / "stdout");
    r.err = slurp(folder / "stderr");
    return r;
}

// Runs `program` as start_program starts it, to its end.
inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& settings,
                              const std::filesystem::path& folder, const std::filesystem::path& working = {}) {
    return finish_program(start_program(program, settings, folder, working), folder);
}

}  // namespace gesterr::test
