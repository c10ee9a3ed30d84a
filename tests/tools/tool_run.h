// The table tool and the report reader run as a user runs them, for their
// tests: arguments passed as they are (no shell), the output, the errors and
// the exit code gathered.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/slurp.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace gesterr::test {

struct ToolRun {
    int code = -1;  // the exit code, 128 + n for a signal, -1 when it never ran
    std::string out, err;
};

inline const std::string kDbfTool = GESTERR_BINARY_DIR "/tools/gesterr-dbf";
inline const std::string kLogTool = GESTERR_BINARY_DIR "/tools/gesterr-log";

// Runs argv[0] (a path) with the rest as its arguments, in `working`.
inline ToolRun run_tool(const std::vector<std::string>& argv, const std::filesystem::path& working) {
    TempFolder io("tool_io_");
    const std::string out = (io / "out").string(), err = (io / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, working.c_str());
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (auto& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    ToolRun r;
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, pointers.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

}  // namespace gesterr::test
