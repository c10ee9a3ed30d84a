/*
 * Checks the probes for conventional, extended and expanded memory, and the one that counts free
 * file handles. The memory tests boot a profile and compare a number. The handle tests open and
 * close files on the null device around COUNT_HDLE, then check that it left the handle table as it
 * found it.
 */
#include "platform/dos/files.h"
#include "platform/pc/facts.h"
#include "platform/rt/cp437.h"
#include "probes/memory.h"
#include "tests/probes/machine_state.h"

namespace gesterr::probes::testing {
namespace {

using Memory = MachineState;

TEST_F(Memory, MemConvFromInterrupt12) {
    for (int kb : {640, 512, 16}) {
        boot("[services]\nint12.kb = " + std::to_string(kb));
        EXPECT_EQ(MEM_CONV(), kb);
    }
    // The BIOS word is little-endian: 80h 02h is 0280h, 640.
    boot("[memory]\n0040:0013 = 80h 02h");
    EXPECT_EQ(MEM_CONV(), 640);
}

TEST_F(Memory, MemExtFromCmosRegisters17hAnd18h) {
    struct Case {
        const char* cmos;
        double kb;
    };
    // Register 17h is the low byte and 18h the high one: 00h 3Ch is 3C00h, 15360. The last row
    // sets 17h alone and relies on 18h being 0.
    for (auto c : {Case{"17h = 00h 3Ch", 15360}, Case{"17h = 0 0", 0}, Case{"17h = FFh FFh", 65535},
                   Case{"17h = 01h", 1}}) {
        boot(std::string("[services]\nint15.kb = 0\n[cmos]\n") + c.cmos);
        EXPECT_EQ(MEM_EXT(), c.kb) << c.cmos;
    }
    boot("[services]\nint15.kb = 7168");
    EXPECT_EQ(MEM_EXT(), 7168);
}

TEST_F(Memory, EmsByTheDeviceNameTheVectorLeadsTo) {
    struct Case {
        const char* name;
        double code;
    };
    // All eight characters must match, case included; a shorter name or none gives 0.
    for (auto c : {Case{"EMMXXXX0", 1}, Case{"$MMXXXX0", 2}, Case{"EMMQXXX0", 3}, Case{"emmxxxx0", 0},
                   Case{"EMMXXXX", 0}, Case{"", 0}}) {
        boot(std::string("[services]\nint67.name = \"") + c.name + "\"");
        EXPECT_EQ(EMS(), c.code) << c.name;
    }
    // The name is looked for at ES:000A, whatever segment the vector holds,
    // even one whose top bit comes back as a negative register.
    boot("[memory]\n0000:019C = 00h 00h 00h 90h\n9000:000A = \"$MMXXXX0\"");
    // Vector 67h lies at 4 * 67h = 19Ch, and its bytes give offset 0000h and segment 9000h.
    EXPECT_EQ(EMS(), 2);
}

class Handles : public MachineState {
protected:
    // Open handles of the null device, and whether each is still open.
    static int open_nul() { return FCREATE("\\NUL"); }
    // A seek of 0 from the current position moves nothing. Error 6 is the invalid handle; a seek
    // that fails for another reason still means an open handle.
    static bool is_open(int h) { return FSEEK(h, 0, 1) != -1 || FERROR() != 6; }
};

TEST_F(Handles, CountHdleFillsTheTableAndEmptiesIt) {
    boot("[dos]\nfiles = 20");
    // Plants an error first, so that the 0 read afterwards must come from COUNT_HDLE's own work.
    dos::set_last_error(5);
    // The first number counts the free handles; the second equals that count plus the first handle
    // less 1, here 15 + 5 - 1 = 19.
    EXPECT_EQ(show(COUNT_HDLE()), "{15, 19}");
    EXPECT_EQ(FERROR(), 0) << "the last operation was the close of the first handle";
    for (int h = 5; h < 20; ++h) EXPECT_FALSE(is_open(h)) << h;
    for (int h = 0; h < 5; ++h) EXPECT_TRUE(is_open(h)) << "standard device " << h;
    EXPECT_EQ(show(COUNT_HDLE()), "{15, 19}");
    EXPECT_EQ(open_nul(), 5);
}

TEST_F(Handles, CountHdleWithNoFreeHandleLeavesTheErrorSet) {
    boot("[dos]\nfiles = 8");
    const int opened[] = {open_nul(), open_nul(), open_nul()};
    EXPECT_EQ(opened[2], 7);
    // No handle could be opened, so -1 stands for the first one: 0 - 1 - 1 is -2.
    EXPECT_EQ(show(COUNT_HDLE()), "{0, -2}");
    EXPECT_EQ(FERROR(), 4);
    for (int h : opened) EXPECT_TRUE(is_open(h)) << h;
}

TEST_F(Handles, CountHdleTakesAFreeHandleBetweenOpenFilesAndKeepsTheOpenOnes) {
    boot("[dos]\nfiles = 20");
    const int a = open_nul(), b = open_nul(), c = open_nul();
    ASSERT_EQ(std::vector<int>({a, b, c}), std::vector<int>({5, 6, 7}));
    ASSERT_TRUE(FCLOSE(b));
    // Handle 6, then 8 to 19: 13 handles, the first 6.
    EXPECT_EQ(show(COUNT_HDLE()), "{13, 18}");
    EXPECT_TRUE(is_open(a));
    EXPECT_TRUE(is_open(c));
    EXPECT_FALSE(is_open(b));
    for (int h = 8; h < 20; ++h) EXPECT_FALSE(is_open(h)) << h;
    // DOS gives out the lowest free handle, so 6 shows that the gap was released again.
    EXPECT_EQ(open_nul(), 6);
}

TEST_F(Handles, CountHdleCountsAFreedStandardDevice) {
    boot("[dos]\nfiles = 20");
    ASSERT_TRUE(FCLOSE(3));
    EXPECT_EQ(show(COUNT_HDLE()), "{16, 18}") << "handles 3 and 5 to 19; the first is 3";
    EXPECT_FALSE(is_open(3));
    EXPECT_TRUE(is_open(4));
}

}  // namespace
}  // namespace gesterr::probes::testing
