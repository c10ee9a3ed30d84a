// The machine profile as a file given to a real program: whatever
// MORVANE_MACHINE names (a named pipe, a device, a file whose read fails, a
// huge file, a line of hostile bytes), the program ends at once with one
// short line on standard error and exit code 2, or runs when the file is a
// good profile.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;
    std::string err;
};

// Runs the machine-facts program with MORVANE_MACHINE set to `profile` and
// a key script, standard input from /dev/null and standard error to a file.
Outcome run_with_profile(const std::string& profile, const fs::path& err_file) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "MORVANE_", 8) != 0) env.emplace_back(*e);
    env.push_back("MORVANE_MACHINE=" + profile);
    env.push_back("MORVANE_KEYS={ENTER}");
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char program[] = MACHINE_FACTS;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    Outcome out;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        out.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(err_file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    out.err = text.str();
    return out;
}

TEST(ProfileFile, EveryDoorIsBounded) {
    gesterr::test::TempFolder dir("gesterr-profile-");
    const std::string pipe = (dir / "pipe").string(), link = (dir / "link").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(symlink(pipe.c_str(), link.c_str()), 0);
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    const std::string big = write("big.profile", std::string(2 << 20, '#'));
    const std::string most = write("most.profile", std::string((1 << 20) - 1, '#') + "\n");
    const std::string long_line =
        write("long.profile", "[runtime]\nnetname = \"" + std::string(100000, 'A') + "\"\n");
    const std::string escape = write("escape.profile", "[dos]\nlabel.C = \"\x1B[2J\x1B]0;X\x07\"\n");
    const std::string nul = write("nul.profile", std::string("[dos]\ndrive.D = \"/tmp\0/etc\"\n", 28));
    const std::string c1 = write("c1.profile", "[services]\nint2f.share = \xC2\x9B" "31m\n");
    struct Case {
        std::string profile;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {pipe, 2, pipe + ":0: the machine profile is not a regular file\n"},
        {link, 2, link + ":0: the machine profile is not a regular file\n"},
        {"/dev/zero", 2, "/dev/zero:0: the machine profile is not a regular file\n"},
        {"/proc/self/mem", 2, "/proc/self/mem:0: the machine profile cannot be read: " + std::string(std::strerror(EIO)) + "\n"},
        {big, 2, big + ":0: the machine profile holds 2097152 bytes, more than the 1048576 allowed\n"},
        {most, 0, ""},
        {dir.path().string(), 2, dir.path().string() + ":0: cannot read the machine profile\n"},
        {long_line, 2, long_line + ":2: text \"" + std::string(32, 'A') + "...\" longer than 15 characters\n"},
        {escape, 2, escape + ":2: label \"\\x1B[2J\\x1B]0;X\\x07\" holds a character DOS keeps out of labels\n"},
        {nul, 2, nul + ":2: text \"/tmp\\x00/etc\" holds a NUL byte\n"},
        {c1, 2, c1 + ":2: \"\\xC2\\x9B31m\" is not yes or no\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        Outcome r = run_with_profile(c.profile, dir / "err");
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
