#include <unistd.h>

#include <algorithm>
#include <climits>

#include "fixture.h"
#include "platform/dos/environment.h"
#include "platform/dos/files.h"
#include "platform/pc/machine.h"
#include "platform/pc/profile.h"
#include "platform/rt/cp437.h"

extern char** environ;

namespace gesterr::dos::testing {
namespace {

// The drive laid out from a machine profile, as at start-up.
class Profiled : public TempDrive {
protected:
    void SetUp() override {
        TempDrive::SetUp();
        pc::boot_from_text("[services]\nint21.version = 5.0\n"
                           "[dos]\nfiles = 20\ncurrent = T\ndrive.T = \"" + root_ +
                               "\"\nlabel.T = \"MYDISKLABEL\"\n"
                               "[runtime]\nnetname = \"POSTE-12\"\nmemory.0 = 33\n",
                           "test.profile");
        boot(nullptr);
    }
    void TearDown() override {
        pc::boot_from_text("", "");
        TempDrive::TearDown();
    }
    static pc::Registers int21(std::uint16_t ax, std::uint16_t dx = 0) {
        pc::Registers r;
        r.ax = ax;
        r.dx = dx;
        pc::int86(pc::vec::kDos, r);
        return r;
    }
};

TEST_F(Profiled, StartUpFollowsTheProfile) {
    EXPECT_EQ(current_drive(), 'T');
    EXPECT_EQ(drive_folder('C'), "/");
    EXPECT_EQ(DIRECTORY("T:\\*.*", "V").at(1).at(1).text(), "MYDISKLA.BEL");
    EXPECT_EQ(handle_count(), 20);
    int first = FCREATE("\\NUL"), obtained = 1;
    while (FCREATE("\\NUL") != -1) ++obtained;
    EXPECT_EQ(first, 5);
    EXPECT_EQ(obtained, 15);
    EXPECT_EQ(NETNAME(), "POSTE-12");
    EXPECT_EQ(MEMORY(0), 33);
    EXPECT_EQ(MEMORY(3), 0);
}

// The reset puts back the machine of the profile it is given, whatever an
// earlier boot laid out: the defaults for none, that profile's own for one.
TEST_F(Profiled, ResetLaysOutTheProfileItIsGiven) {
    reset_for_test();
    const pc::Profile defaults = pc::parse_profile("", "");
    EXPECT_EQ(current_drive(), 'C');
    EXPECT_FALSE(drive_mapped('T'));
    EXPECT_EQ(handle_count(), defaults.files);
    EXPECT_EQ(NETNAME(), defaults.netname);
    EXPECT_EQ(pc::low(int21(0x3000).ax), defaults.dos_major);

    reset_for_test("[dos]\nfiles = 12\ncurrent = T\ndrive.T = \"" + root_ + "\"\n");
    EXPECT_EQ(current_drive(), 'T');
    EXPECT_EQ(drive_folder('T'), root_);
    EXPECT_EQ(handle_count(), 12);
    EXPECT_EQ(pc::low(int21(0x1900).ax), 'T' - 'A');
}

TEST_F(Profiled, Int21AnswersFromTheDrivesAsTheyStand) {
    EXPECT_EQ(pc::low(int21(0x1900).ax), 'T' - 'A');
    set_current_drive('C');
    EXPECT_EQ(pc::low(int21(0x1900).ax), 2);
    pc::Registers version = int21(0x3000);
    EXPECT_EQ(pc::low(version.ax), 5);
    EXPECT_EQ(pc::high(version.ax), 0);
}

// Function 36h and DISKSPACE for the same drive: the profile's figures as
// given, DISKSPACE the free bytes they make (never the total); a drive that
// cannot be measured or is not mapped gives AX = FFFFh and 0; a drive the
// profile is silent about gives its host folder's own figures.
TEST_F(TempDrive, DiskSpaceOfFunction36hAndDiskspace) {
    constexpr int unmeasured = -1;
    struct Case {
        const char* dos_lines;
        std::uint8_t dl;
        int ax, bx, cx, dx;
        double diskspace;
    };
    const Case cases[] = {
        {"space.T = 512 4 20000 30000", 0, 4, 20000, 512, 30000, 40960000.0},
        {"space.T = 512 4 20000 30000", 20, 4, 20000, 512, 30000, 40960000.0},
        {"space.t = 1024 2 0 100", 0, 2, 0, 1024, 100, 0},
        {"drive.D = \"/\"\nspace.D = 4096 64 65535 65535", 4, 64, 65535, 4096, 65535, 17179607040.0},
        {"space.T = 512 65535 1 1", 20, 0xFFFF, unmeasured, unmeasured, unmeasured, 0},
        {"space.T = 512 4 20000 30000", 17, 0xFFFF, unmeasured, unmeasured, unmeasured, 0},  // Q: is not mapped
        {"", 27, 0xFFFF, unmeasured, unmeasured, unmeasured, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dos_lines) + " DL=" + std::to_string(c.dl));
        pc::boot_from_text("[dos]\ndrive.T = \"" + root_ + "\"\ncurrent = T\n" + c.dos_lines, "case");
        boot(nullptr);
        pc::Registers r{.ax = 0x3600, .bx = 0x1111, .cx = 0x2222, .dx = c.dl};
        pc::int86(pc::vec::kDos, r);
        EXPECT_EQ(r.ax, c.ax);
        EXPECT_EQ(r.bx, c.bx == unmeasured ? 0x1111 : c.bx);
        EXPECT_EQ(r.cx, c.cx == unmeasured ? 0x2222 : c.cx);
        EXPECT_EQ(r.dx, c.dx == unmeasured ? c.dl : c.dx);
        EXPECT_EQ(DISKSPACE(c.dl), c.diskspace);
    }
    EXPECT_EQ(DISKSPACE(-1), 0);
    EXPECT_EQ(DISKSPACE(256 + 20), 0) << "not drive 20 with its high bits cut";
    // Silent about T:, the profile leaves it to the host folder's figures.
    pc::boot_from_text("[dos]\ndrive.T = \"" + root_ + "\"\ncurrent = T\nspace.C = 512 1 1 1", "case");
    boot(nullptr);
    pc::Registers host{.ax = 0x3600};
    pc::int86(pc::vec::kDos, host);
    EXPECT_EQ(host.cx, 512);
    EXPECT_TRUE(host.ax >= 1 && host.ax <= 64) << host.ax;
    EXPECT_LE(host.bx, host.dx);
    EXPECT_GT(DISKSPACE(0), 0);
    EXPECT_EQ(DISKSPACE(3), 512);
    pc::boot_from_text("", "");
}

TEST(Process, ProgramPathIsTheExecutableInDosForm) {
    reset_for_test();
    capture_process(nullptr);
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    ASSERT_GT(n, 0);
    std::string expected = "C:" + std::string(buffer, n);
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(program_path(), cp437::from_host(expected));
}

TEST(Process, EnvironmentStringsComeInTheirOrder) {
    capture_process(nullptr);
    std::vector<std::string> expected;
    for (char** e = environ; *e; ++e) expected.push_back(cp437::from_host(*e));
    EXPECT_EQ(environment(), expected);
    EXPECT_EQ(VERSION().rfind("Morvane ", 0), 0u);
}

}  // namespace
}  // namespace gesterr::dos::testing
