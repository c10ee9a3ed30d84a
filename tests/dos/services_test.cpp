#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>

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
        EXPECT_TRUE(pc::int86(0x21, r));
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

TEST_F(Profiled, Int21AnswersFromTheDrivesAsTheyStand) {
    EXPECT_EQ(pc::low(int21(0x1900).ax), 'T' - 'A');
    set_current_drive('C');
    EXPECT_EQ(pc::low(int21(0x1900).ax), 2);
    pc::Registers version = int21(0x3000);
    EXPECT_EQ(pc::low(version.ax), 5);
    EXPECT_EQ(pc::high(version.ax), 0);
}

TEST_F(Profiled, Int21DiskSpaceIsTheHostFoldersIn16BitFields) {
    struct statvfs host;
    ASSERT_EQ(statvfs(root_.c_str(), &host), 0);
    const double total = double(host.f_frsize) * host.f_blocks, free = double(host.f_frsize) * host.f_bavail;
    for (std::uint16_t dl : {0, 3, 20}) {
        SCOPED_TRACE(dl);
        pc::Registers r = int21(0x3600, dl);
        ASSERT_EQ(r.cx, 512);
        ASSERT_TRUE(r.ax >= 1 && r.ax <= 64 && (r.ax & (r.ax - 1)) == 0) << r.ax;
        EXPECT_LE(r.bx, r.dx);
        EXPECT_LE(double(r.ax) * r.cx * r.dx, 512.0 * 64 * 65535);
        if (dl == 3) continue;  // C: is the host root, perhaps another file system
        // The smallest cluster that counts the disk in 65535 clusters, at most 32 KB.
        const double cluster = 512.0 * r.ax;
        EXPECT_TRUE(r.ax == 1 || total / (cluster / 2) > 65535);
        EXPECT_EQ(r.dx, std::min(std::floor(total / cluster), 65535.0));
        // Other programs write to the same disk meanwhile.
        EXPECT_NEAR(r.bx, std::min(std::floor(free / cluster), 65535.0), 256);
    }
    EXPECT_EQ(int21(0x3600, 17).ax, 0xFFFF);  // Q: is not mapped
    EXPECT_EQ(int21(0x3600, 40).ax, 0xFFFF);
    EXPECT_GT(DISKSPACE(20), 0);
    EXPECT_EQ(DISKSPACE(17), 0);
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
