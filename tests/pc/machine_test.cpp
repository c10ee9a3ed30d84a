#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/pc/machine.h"
#include "platform/pc/memory.h"
#include "platform/pc/profile.h"
#include "platform/rt/config.h"

namespace gesterr::pc {
namespace {

std::string peek_text(std::uint16_t segment, std::uint16_t offset, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char(peek(segment, std::uint16_t(offset + i)));
    return s;
}

std::uint8_t read_cmos(std::uint8_t index) {
    outp(0x70, index);
    return inp(0x71);
}

// Registers as they come back; `keep` marks a register the case ignores.
constexpr int keep = -1;
struct Out {
    int ax = keep, bx = keep, cx = keep, dx = keep, es = keep;
};

struct ServiceCase {
    const char* name;
    const char* profile;
    int n;
    Registers in;
    bool served;
    Out out;
};

const ServiceCase service_cases[] = {
    {"equipment word of the BIOS data area", "[memory]\n0040:0010 = 61h 44h", 0x11, {}, true, {.ax = 0x4461}},
    {"equipment word made from the keys", "[services]\nint11.serial = 1\nint11.printers = 3\nint13.a = 1.44M\nint11.fpu = no",
     0x11, {}, true, {.ax = 0xC201}},
    {"conventional memory", "[services]\nint12.kb = 512", 0x12, {}, true, {.ax = 512}},
    {"extended memory", "[services]\nint15.kb = 15360", 0x15, {.ax = 0x8800}, true, {.ax = 15360}},
    {"VGA display combination", "", 0x10, {.ax = 0x1A00}, true, {.ax = 0x1A1A, .bx = 0x0008}},
    {"EGA lacks the display combination", "[services]\nint10.adapter = EGA", 0x10, {.ax = 0x1A00}, true, {.ax = 0x1A00, .bx = 0}},
    {"EGA information", "[services]\nint10.adapter = EGA", 0x10, {.ax = 0x1200, .bx = 0x0010}, true, {.bx = 0x0003}},
    {"CGA leaves BL at 10h", "[services]\nint10.adapter = CGA", 0x10, {.ax = 0x1200, .bx = 0x0010}, false, {.bx = 0x0010}},
    {"printer 1 ready", "", 0x17, {.ax = 0x0200, .dx = 0}, true, {.ax = 0x9000}},
    {"printer 2 out of paper", "[services]\nint11.printers = 2\nint17.status2 = 28h", 0x17, {.ax = 0x0200, .dx = 1}, true, {.ax = 0x2800}},
    {"printer 3 absent", "", 0x17, {.ax = 0x0200, .dx = 2}, true, {.ax = 0x3000}},
    {"printer 3 of a whole equipment word", "[services]\nint11.equipment = C000h", 0x17, {.ax = 0x0200, .dx = 2}, true, {.ax = 0x9000}},
    {"printer 4 does not exist", "", 0x17, {.ax = 0x0200, .dx = 3}, false, {.ax = 0x0200}},
    {"current drive C:", "", 0x21, {.ax = 0x1900}, true, {.ax = 0x1902}},
    {"DOS 6.22", "", 0x21, {.ax = 0x3000}, true, {.ax = 0x1606}},
    {"DOS 3.30", "[services]\nint21.version = 3.30", 0x21, {.ax = 0x3000}, true, {.ax = 0x1E03}},
    {"DOS 5.0", "[services]\nint21.version = 5.0", 0x21, {.ax = 0x3000}, true, {.ax = 0x0005}},
    {"vector of 67h leads to the driver header", "[services]\nint67.name = \"EMMXXXX0\"", 0x21, {.ax = 0x3567}, true,
     {.bx = 0x0012, .es = 0x0C80}},
    {"vector of 67h without a manager", "", 0x21, {.ax = 0x3567}, true, {.bx = 0, .es = 0}},
    {"unmapped drive Z:", "", 0x21, {.ax = 0x3600, .dx = 26}, true, {.ax = 0xFFFF}},
    {"drive A: without a folder", "[services]\nint13.a = 1.44M", 0x21, {.ax = 0x3600, .dx = 1}, true, {.ax = 0xFFFF}},
    {"SHARE installed", "", 0x2F, {.ax = 0x1000}, true, {.ax = 0x10FF}},
    {"SHARE absent", "[services]\nint2f.share = no", 0x2F, {.ax = 0x1000}, true, {.ax = 0x1000}},
    {"no mouse driver", "", 0x33, {.ax = 0}, false, {.ax = 0, .bx = 0}},
    {"two-button mouse", "[services]\nint33.mouse = yes", 0x33, {.ax = 0}, true, {.ax = 0xFFFF, .bx = 0xFFFF}},
    {"three-button mouse", "[services]\nint33.mouse = 3", 0x33, {.ax = 0}, true, {.ax = 0xFFFF, .bx = 3}},
    {"EMS version", "[services]\nint67.name = \"EMMXXXX0\"", 0x67, {.ax = 0x4600}, true, {.ax = 0x0040}},
    {"EMS absent", "", 0x67, {.ax = 0x4600}, false, {.ax = 0x4600}},
    {"only the low byte selects the vector", "", 0x121, {.ax = 0x3000}, true, {.ax = 0x1606}},
    {"diskette service is not served", "", 0x13, {.ax = 0x0800, .dx = 0x80}, false, {.ax = 0x0800, .dx = 0x80}},
};

TEST(Interrupts, AnswerFromTheMachineState) {
    for (const auto& c : service_cases) {
        SCOPED_TRACE(c.name);
        boot_from_text(c.profile, "case");
        Registers r = c.in;
        r.si = 0x1111, r.di = 0x2222, r.bp = 0x3333, r.ds = 0x4444;
        EXPECT_EQ(int86(c.n, r), c.served);
        auto check = [](int expected, std::uint16_t got) {
            if (expected != keep) {
                EXPECT_EQ(got, expected);
            }
        };
        check(c.out.ax, r.ax);
        check(c.out.bx, r.bx);
        check(c.out.cx, r.cx);
        check(c.out.dx, r.dx);
        check(c.out.es, r.es);
        EXPECT_EQ(r.si, 0x1111);
        EXPECT_EQ(r.di, 0x2222);
        EXPECT_EQ(r.bp, 0x3333);
        EXPECT_EQ(r.ds, 0x4444);
    }
}

TEST(Interrupts, UnservedInterruptLeavesEveryRegister) {
    boot_from_text("", "case");
    for (int n : {0x00, 0x13, 0x16, 0x1A, 0x20, 0x60, 0xFF}) {
        Registers r{0x1234, 0x2345, 0x3456, 0x4567, 0x5678, 0x6789, 0x789A, 0x89AB, 0x9ABC, 0xABCD};
        EXPECT_FALSE(int86(n, r)) << n;
        EXPECT_EQ(r.ax, 0x1234);
        EXPECT_EQ(r.es, 0x9ABC);
        EXPECT_EQ(r.flags, 0xABCD);
    }
}

TEST(Interrupts, EmsNameStandsAtTheVectorSegment) {
    boot_from_text("[services]\nint67.name = \"EMMQXXX0\"", "case");
    Registers r{.ax = 0x3567};
    ASSERT_TRUE(int86(0x21, r));
    EXPECT_EQ(peek_text(r.es, 0x0A, 8), "EMMQXXX0");
    boot_from_text("[services]\nint67.name = \"EMM\"", "case");
    EXPECT_EQ(peek_text(0x0C80, 0x0A, 8), "EMM     ");  // blank-padded like a driver name
}

TEST(Interrupts, MappedDriveReportsSixteenBitFields) {
    auto folder = std::filesystem::temp_directory_path().string();
    boot_from_text("[dos]\ndrive.E = \"" + folder + "\"\ncurrent = E", "case");
    Registers current{.ax = 0x3600, .dx = 0}, by_letter{.ax = 0x3600, .dx = 5};
    ASSERT_TRUE(int86(0x21, current));
    ASSERT_TRUE(int86(0x21, by_letter));
    EXPECT_EQ(current.ax, by_letter.ax);
    EXPECT_EQ(current.dx, by_letter.dx);
    EXPECT_GE(current.ax, 1);
    EXPECT_LE(current.ax, 64);
    EXPECT_EQ(current.ax & (current.ax - 1), 0) << "sectors per cluster is a power of two";
    EXPECT_EQ(current.cx, 512);
    EXPECT_LE(current.bx, current.dx);
    EXPECT_GT(current.dx, 0);
    Registers drive{.ax = 0x1900};
    int86(0x21, drive);
    EXPECT_EQ(drive.ax & 0xFF, 4);
}

TEST(Interrupts, DiskFreeCapsAtTwoGigabytes) {
    Registers r;
    disk_free("/", r);
    ASSERT_NE(r.ax, 0xFFFF);
    EXPECT_LE(double(r.ax) * r.cx * r.dx, 512.0 * 64 * 65535);
    disk_free("/no/such/folder/at/all", r);
    EXPECT_EQ(r.ax, 0xFFFF);
}

TEST(Interrupts, HookAnswersFirstAndDeclinesToTheMachine) {
    boot_from_text("", "case");
    hook_interrupt(0x21, [](Registers& r) {
        r.bx = 0xDEAD;  // scribbled even when declining
        if (r.ax != 0x1900) return false;
        r.ax = 0x1905;
        return true;
    });
    Registers drive{.ax = 0x1900}, version{.ax = 0x3000, .bx = 7};
    EXPECT_TRUE(int86(0x21, drive));
    EXPECT_EQ(drive.ax, 0x1905);
    EXPECT_TRUE(int86(0x21, version));
    EXPECT_EQ(version.ax, 0x1606);
    EXPECT_EQ(version.bx, 0xFF00);
    boot_from_text("", "case");  // a new boot keeps the hook
    Registers again{.ax = 0x1900};
    int86(0x21, again);
    EXPECT_EQ(again.ax, 0x1905);
    hook_interrupt(0x21, nullptr);
    Registers gone{.ax = 0x1900};
    int86(0x21, gone);
    EXPECT_EQ(gone.ax, 0x1902);
}

TEST(Cmos, ReadThroughPorts) {
    boot_from_text("[services]\nint15.kb = 15360\nint13.a = 1.44M\nint13.b = 1.2M\n"
                   "[runtime]\nclock = \"1991-03-21 14:05:09\"",
                   "case");
    EXPECT_EQ(read_cmos(0x17), 0x00);
    EXPECT_EQ(read_cmos(0x18), 0x3C);
    EXPECT_EQ(read_cmos(0x30) | read_cmos(0x31) << 8, 15360);
    EXPECT_EQ(read_cmos(0x97), 0x00) << "bit 7 masks NMI, not the index";
    EXPECT_EQ(read_cmos(0x98), 0x3C);
    EXPECT_EQ(read_cmos(0x10), 0x42);
    EXPECT_EQ(read_cmos(0x14), 0x43) << "two diskettes, coprocessor, EGA/VGA display";
    EXPECT_EQ(read_cmos(0x12), 0xF0) << "one hard disk, type in 19h";
    EXPECT_EQ(read_cmos(0x19), 47);
    EXPECT_EQ(read_cmos(0x15) | read_cmos(0x16) << 8, 640);
    EXPECT_EQ(read_cmos(0x32), 0x19);
    EXPECT_EQ(read_cmos(0x00), 0x09);
    EXPECT_EQ(read_cmos(0x02), 0x05);
    EXPECT_EQ(read_cmos(0x04), 0x14);
    EXPECT_EQ(read_cmos(0x07), 0x21);
    EXPECT_EQ(read_cmos(0x08), 0x03);
    EXPECT_EQ(read_cmos(0x09), 0x91);
    int sum = 0;
    for (int i = 0x10; i <= 0x2D; ++i) sum += read_cmos(std::uint8_t(i));
    EXPECT_EQ(read_cmos(0x2E) << 8 | read_cmos(0x2F), sum);
}

TEST(Cmos, ProfileBytesOverrideAndChecksumFollows) {
    boot_from_text("[cmos]\n10h = 60h\n12h = 0 0\n", "case");
    EXPECT_EQ(read_cmos(0x10), 0x60);
    EXPECT_EQ(read_cmos(0x12), 0x00);
    int sum = 0;
    for (int i = 0x10; i <= 0x2D; ++i) sum += read_cmos(std::uint8_t(i));
    EXPECT_EQ(read_cmos(0x2E) << 8 | read_cmos(0x2F), sum);
    boot_from_text("[cmos]\n2Eh = 0 0\n", "case");  // a bad checksum kept as given
    EXPECT_EQ(read_cmos(0x2E), 0);
    EXPECT_EQ(read_cmos(0x2F), 0);
}

TEST(Cmos, WrittenThroughPorts) {
    boot_from_text("[runtime]\nclock = \"1991-03-21 14:05:09\"", "case");
    outp(0x70, 0x40);
    outp(0x71, 0xA5);
    EXPECT_EQ(read_cmos(0x40), 0xA5);
    outp(0x70, 0x00);
    outp(0x71, 0x59);
    EXPECT_EQ(read_cmos(0x00), 0x09) << "the seconds keep following the clock";
}

TEST(Ports, OthersReadZeroAndIgnoreWrites) {
    boot_from_text("", "case");
    std::uint8_t equipment_low = peek(0x40, 0x10);
    std::uint8_t base = read_cmos(0x15);
    for (unsigned port : {0x00u, 0x20u, 0x60u, 0x61u, 0x70u, 0x72u, 0x73u, 0x3D4u, 0x3D5u, 0x378u, 0xFFFFu}) {
        outp(std::uint16_t(port), 0x5A);
        EXPECT_EQ(inp(std::uint16_t(port)), 0) << port;
    }
    outp(0x70, 0x15);
    EXPECT_EQ(inp(0x71), base);
    EXPECT_EQ(peek(0x40, 0x10), equipment_low);
}

TEST(Memory, PeekWrapsAtOneMegabyte) {
    boot_from_text("", "case");
    EXPECT_EQ(peek(0xFFFF, 0x000E), 0xFC);
    EXPECT_EQ(peek(0xF000, 0xFFFE), 0xFC);
    poke(0x77, 0, 5);
    EXPECT_EQ(peek(0xFFFF, 0x0015), 0x77);
    EXPECT_EQ(peek(0xFFFF, 0xFFFF), peek(0x0000, 0xFFEF));
    EXPECT_EQ(physical(0xFFFF, 0xFFFF), 0xFFEFu);
}

struct LayoutCase {
    const char* name;
    const char* profile;
    std::uint16_t segment, offset;
    int size;  // 1 byte or 2 (a word)
    int value;
};

const LayoutCase layout_cases[] = {
    {"model byte of an AT", "", 0xFFFF, 0x000E, 1, 0xFC},
    {"conventional KB", "", 0x0040, 0x0013, 2, 640},
    {"COM1", "", 0x0040, 0x0000, 2, 0x3F8},
    {"COM2", "", 0x0040, 0x0002, 2, 0x2F8},
    {"no COM3", "", 0x0040, 0x0004, 2, 0},
    {"LPT1", "", 0x0040, 0x0008, 2, 0x378},
    {"no LPT2", "", 0x0040, 0x000A, 2, 0},
    {"LPT3 of a whole equipment word", "[services]\nint11.equipment = C000h", 0x0040, 0x000C, 2, 0x3BC},
    {"equipment: coprocessor, no diskette, VGA", "", 0x0040, 0x0010, 2, 0x4402},
    {"video mode 3", "", 0x0040, 0x0049, 1, 3},
    {"80 columns", "", 0x0040, 0x004A, 2, 80},
    {"page of 80 x 25", "", 0x0040, 0x004C, 2, 0x1000},
    {"page of 80 x 50", "[runtime]\nrows = 50", 0x0040, 0x004C, 2, 0x2000},
    {"active page", "", 0x0040, 0x0062, 1, 0},
    {"colour CRTC", "", 0x0040, 0x0063, 2, 0x3D4},
    {"mono CRTC", "[services]\nint10.adapter = MDA", 0x0040, 0x0063, 2, 0x3B4},
    {"mono mode 7", "[services]\nint10.adapter = MDA", 0x0040, 0x0049, 1, 7},
    {"mono equipment video bits", "[services]\nint10.adapter = MDA", 0x0040, 0x0010, 2, 0x4432},
    {"one hard disk for C:", "", 0x0040, 0x0075, 1, 1},
    {"no hard disk", "[dos]\ndrive.C = \"\"\ndrive.A = \"/\"\ncurrent = A", 0x0040, 0x0075, 1, 0},
    {"two hard disks", "[dos]\ndrive.D = \"/\"", 0x0040, 0x0075, 1, 2},
    {"rows - 1", "", 0x0040, 0x0084, 1, 24},
    {"rows - 1 of 43 rows", "[runtime]\nrows = 43", 0x0040, 0x0084, 1, 42},
    {"no rows byte on CGA", "[services]\nint10.adapter = CGA", 0x0040, 0x0084, 1, 0},
    {"shift state from the profile", "[services]\nint16.shift = 70h", 0x0040, 0x0017, 1, 0x70},
    {"memory bytes override", "[memory]\n0040:0017 = 80h", 0x0040, 0x0017, 1, 0x80},
    {"blank colour text page", "", 0xB800, 0x0F9E, 2, 0x0720},
    {"blank mono text page", "[services]\nint10.adapter = MDA", 0xB000, 0x0000, 2, 0x0720},
    {"text bytes in code page 437", "[memory]\nB800:0000 = \"é\" 1Fh", 0xB800, 0x0000, 2, 0x1F82},
};

TEST(Memory, LaidOutFromTheProfile) {
    for (const auto& c : layout_cases) {
        SCOPED_TRACE(c.name);
        boot_from_text(c.profile, "case");
        int got = c.size == 1 ? peek(c.segment, c.offset) : peek_word(c.segment, c.offset);
        EXPECT_EQ(got, c.value);
    }
}

TEST(Memory, RomTextsAndVideoSegment) {
    boot_from_text("", "case");
    EXPECT_EQ(peek_text(0xFE00, 0x000E, 3), "IBM");
    std::string date = peek_text(0xF000, 0xFFF5, 8);
    EXPECT_EQ(date[2], '/');
    EXPECT_EQ(date[5], '/');
    EXPECT_EQ(video_segment(), 0xB800);
    boot_from_text("[services]\nint10.adapter = MDA", "case");
    EXPECT_EQ(video_segment(), 0xB000);
    EXPECT_TRUE(profile().mono());
}

TEST(Boot, ReadsTheFileNamedInTheSetting) {
    auto path = std::filesystem::temp_directory_path() / ("pc-boot-" + std::to_string(getpid()) + ".profile");
    {
        FILE* f = std::fopen(path.c_str(), "w");
        std::fputs("[services]\nint12.kb = 256\n[bogus]\n", f);
        std::fclose(f);
    }
    setenv("MORVANE_MACHINE", path.c_str(), 1);
    try {
        boot();
        ADD_FAILURE() << "a bad profile must stop the start-up";
    } catch (const StartupError& e) {
        EXPECT_EQ(e.message, path.string() + ":3: unknown section [bogus]");
    }
    {
        FILE* f = std::fopen(path.c_str(), "w");
        std::fclose(f);
    }
    EXPECT_NO_THROW(boot()) << "an empty profile gives the host defaults";
    std::filesystem::remove(path);
    for (const auto& unreadable : {path, std::filesystem::temp_directory_path()}) {
        setenv("MORVANE_MACHINE", unreadable.c_str(), 1);
        try {
            boot();
            ADD_FAILURE() << unreadable << " must stop the start-up";
        } catch (const StartupError& e) {
            EXPECT_EQ(e.message, unreadable.string() + ":0: cannot read the machine profile");
        }
    }
    unsetenv("MORVANE_MACHINE");
    boot();
    EXPECT_EQ(peek_word(0x40, 0x13), 640);
}

struct ShippedCase {
    const char* file;
    std::uint16_t equipment;
    std::uint8_t model, diskettes;
    const char* ems;
    bool mouse;
    int printers;
    std::uint8_t status1, status2;
    int dcc, ega_bl;  // AL after 10h/1A00h, BL after 10h/1200h
    std::uint16_t dos;
};

const ShippedCase shipped_cases[] = {
    {"xt.profile", 0x0261, 0xFE, 0x11, "", false, 0, 0x30, 0x30, 0x00, 0x10, 0x1E03},
    {"at.profile", 0x4201, 0xFC, 0x20, "", false, 1, 0x90, 0x30, 0x00, 0x03, 0x1E03},
    {"486.profile", 0x8443, 0xFC, 0x42, "EMMXXXX0", true, 2, 0x90, 0x28, 0x1A, 0x03, 0x1606},
};

TEST(Shipped, ProfilesGiveTheirMachines) {
    for (const auto& c : shipped_cases) {
        SCOPED_TRACE(c.file);
        setenv("MORVANE_MACHINE", (std::string(GESTERR_SOURCE_DIR) + "/data/machines/" + c.file).c_str(), 1);
        ASSERT_NO_THROW(boot());
        unsetenv("MORVANE_MACHINE");
        Registers equipment;
        int86(0x11, equipment);
        EXPECT_EQ(equipment.ax, c.equipment);
        EXPECT_EQ(peek(0xFFFF, 0x000E), c.model);
        EXPECT_EQ(read_cmos(0x10), c.diskettes);
        Registers vector{.ax = 0x3567};
        int86(0x21, vector);
        EXPECT_EQ(peek_text(vector.es, 0x0A, 8) == "EMMXXXX0", std::string(c.ems) == "EMMXXXX0");
        Registers mouse{.ax = 0};
        int86(0x33, mouse);
        EXPECT_EQ(mouse.ax != 0, c.mouse);
        EXPECT_EQ(equipment.ax >> 14, c.printers);
        Registers lpt1{.ax = 0x0200, .dx = 0}, lpt2{.ax = 0x0200, .dx = 1};
        int86(0x17, lpt1);
        int86(0x17, lpt2);
        EXPECT_EQ(lpt1.ax >> 8, c.status1);
        EXPECT_EQ(lpt2.ax >> 8, c.status2);
        Registers dcc{.ax = 0x1A00}, ega{.ax = 0x1200, .bx = 0x0010};
        int86(0x10, dcc);
        int86(0x10, ega);
        EXPECT_EQ(dcc.ax & 0xFF, c.dcc);
        EXPECT_EQ(ega.bx & 0xFF, c.ega_bl);
        Registers dos{.ax = 0x3000};
        int86(0x21, dos);
        EXPECT_EQ(dos.ax, c.dos);
        EXPECT_EQ(peek_text(0xFE00, 0x000E, 3), "IBM");
    }
}

}  // namespace
}  // namespace gesterr::pc
