// The machine profile as a file given to a real program: whatever
// MORVANE_MACHINE names (a named pipe, a device, a file whose read fails, a
// huge file, a line of hostile bytes), the program ends at once with one
// short line on standard error and exit code 2, or runs when the file is a
// good profile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the machine-facts program with MORVANE_MACHINE set to `profile` and
// a key script.
gesterr::test::ProgramRun run_with_profile(const std::string& profile, const fs::path& folder) {
    return gesterr::test::run_program(MACHINE_FACTS, {"MORVANE_MACHINE=" + profile, "MORVANE_KEYS={ENTER}"}, folder);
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
        const auto r = run_with_profile(c.profile, dir.path());
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
