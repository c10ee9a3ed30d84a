/*
 * Drives the emulated PC as a DOS program would and compares what comes back. A test usually boots
 * from a profile text, which lays out memory, CMOS and the interrupt answers, then calls int86 or
 * reads through peek and inp. The tables hold one profile and its expected answer per row, and the
 * loops boot afresh for each row. The machine is shared by the whole process: a boot replaces its
 * memory and settings but keeps interrupt hooks and port devices, so a test that installs one also
 * removes it. The last test boots from a file named in the environment instead.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/pc/facts.h"
#include "platform/pc/machine.h"
#include "platform/pc/memory.h"
#include "platform/pc/profile.h"
#include "platform/rt/config.h"

namespace gesterr::pc {
namespace {

// Reads exactly n bytes and neither stops at a zero nor trims, so padding blanks show up in the
// comparison. The cast keeps the offset in 16 bits: from offset FFFFh the next byte comes from
// 0000h of the same segment.
std::string peek_text(FarAddress at, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char(peek(at.segment, std::uint16_t(at.offset + i)));
    return s;
}

// The data port answers for the register last selected, so the index must be written before the
// read. Other tests leave other indexes selected, which is why this selects again on each call.
std::uint8_t read_cmos(std::uint8_t index) {
    outp(cmos::kIndexPort, index);
    return inp(cmos::kDataPort);
}

// Words lie low byte first: the bytes 61h 44h at 0040:0010 read back as 4461h.
std::uint16_t bda_word(std::uint16_t offset) { return peek_word(kBiosDataSegment, offset); }

// Registers as they come back; `keep` marks a register the case ignores.
constexpr int keep = -1;
// The fields are int and not 16-bit so that -1 stays distinct from FFFFh, which is a real answer
// here: function 36h gives it in AX for a drive that is not mapped.
struct Out {
    int ax = keep, bx = keep, cx = keep, dx = keep, es = keep;
};

// One call: boot from `profile`, load `in`, raise interrupt `n`, compare with `out`. SI, DI, BP
// and DS have no place in Out because the test loads them itself and expects them back; values
// given for them in `in` would be overwritten.
struct ServiceCase {
    const char* name;
    const char* profile;
    int n;
    Registers in;
    Out out;
};

// A service that does not answer leaves what was loaded: the cases whose
// output equals their input are the unanswered calls.
const ServiceCase service_cases[] = {
    {"equipment word of the BIOS data area", "[memory]\n0040:0010 = 61h 44h", vec::kEquipment, {}, {.ax = 0x4461}},
    {"equipment word made from the keys", "[services]\nint11.serial = 1\nint11.printers = 3\nint13.a = 1.44M\nint11.fpu = no",
     vec::kEquipment, {}, {.ax = 0xC201}},
    {"conventional memory", "[services]\nint12.kb = 512", vec::kMemorySize, {}, {.ax = 512}},
    {"extended memory", "[services]\nint15.kb = 15360", vec::kSystem, {.ax = 0x8800}, {.ax = 15360}},
    {"printer 1 ready", "", vec::kPrinter, {.ax = 0x0200, .dx = 0}, {.ax = 0x9000}},
    {"printer 2 out of paper", "[services]\nint11.printers = 2\nint17.status2 = 28h", vec::kPrinter, {.ax = 0x0200, .dx = 1}, {.ax = 0x2800}},
    {"printer 3 absent", "", vec::kPrinter, {.ax = 0x0200, .dx = 2}, {.ax = 0x3000}},
    {"printer 3 of a whole equipment word", "[services]\nint11.equipment = C000h", vec::kPrinter, {.ax = 0x0200, .dx = 2}, {.ax = 0x9000}},
    {"printer 4 does not exist", "", vec::kPrinter, {.ax = 0x0200, .dx = 3}, {.ax = 0x0200, .dx = 3}},
    {"current drive C:", "", vec::kDos, {.ax = 0x1900}, {.ax = 0x1902}},
    {"DOS 6.22", "", vec::kDos, {.ax = 0x3000}, {.ax = 0x1606, .bx = 0xFF00}},
    {"DOS 3.30", "[services]\nint21.version = 3.30", vec::kDos, {.ax = 0x3000}, {.ax = 0x1E03}},
    {"DOS 5.0", "[services]\nint21.version = 5.0", vec::kDos, {.ax = 0x3000}, {.ax = 0x0005}},
    {"vector of 67h leads to the driver header", "[services]\nint67.name = \"EMMXXXX0\"", vec::kDos, {.ax = 0x3567},
     {.bx = kEmsDriverEntry.offset, .es = kEmsDriverEntry.segment}},
    {"vector of 67h without a manager", "", vec::kDos, {.ax = 0x3567}, {.bx = 0, .es = 0}},
    {"unmapped drive Z:", "", vec::kDos, {.ax = 0x3600, .dx = 26}, {.ax = 0xFFFF}},
    {"drive A: without a folder", "[services]\nint13.a = 1.44M", vec::kDos, {.ax = 0x3600, .dx = 1}, {.ax = 0xFFFF}},
    {"disk figures of the profile", "[dos]\nspace.C = 512 4 20000 30000", vec::kDos, {.ax = 0x3600, .dx = 3},
     {.ax = 4, .bx = 20000, .cx = 512, .dx = 30000}},
    {"SHARE installed", "", vec::kMultiplex, {.ax = 0x1000}, {.ax = 0x10FF}},
    {"SHARE absent", "[services]\nint2f.share = no", vec::kMultiplex, {.ax = 0x1000}, {.ax = 0x1000}},
    {"no mouse driver", "", vec::kMouse, {.ax = 0}, {.ax = 0, .bx = 0}},
    {"two-button mouse", "[services]\nint33.mouse = yes", vec::kMouse, {.ax = 0}, {.ax = 0xFFFF, .bx = 0xFFFF}},
    {"three-button mouse", "[services]\nint33.mouse = 3", vec::kMouse, {.ax = 0}, {.ax = 0xFFFF, .bx = 3}},
    {"EMS version", "[services]\nint67.name = \"EMMXXXX0\"", vec::kExpandedMemory, {.ax = 0x4600}, {.ax = 0x0040}},
    {"EMS absent", "", vec::kExpandedMemory, {.ax = 0x4600}, {.ax = 0x4600}},
    {"only the low byte selects the vector", "", 0x100 + vec::kDos, {.ax = 0x3000}, {.ax = 0x1606}},
    {"diskette service is not served", "", 0x13, {.ax = 0x0800, .dx = 0x80}, {.ax = 0x0800, .dx = 0x80}},
};

// Some expected words are built from fields. C201h is three printers in bits 14-15 (C000h), one
// serial port in bits 9-11 (0200h) and bit 0 for a diskette drive, with bit 1 clear for no
// coprocessor. A DOS version has the major number in AL and the minor in AH, both binary: 3.30 is
// 03h and 30 = 1Eh, hence 1E03h, and 6.22 gives 1606h.
TEST(Interrupts, AnswerFromTheMachineState) {
    for (const auto& c : service_cases) {
        SCOPED_TRACE(c.name);
        boot_from_text(c.profile, "case");
        Registers r = c.in;
        // Four different values, so that a service that clears, overwrites or swaps these
        // registers is caught by the checks at the end of the loop.
        r.si = 0x1111, r.di = 0x2222, r.bp = 0x3333, r.ds = 0x4444;
        int86(c.n, r);
        // The 16-bit value widens to int before the comparison, so an expected FFFFh matches 65535
        // and is not taken for the -1 of `keep`.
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

// An interrupt that the machine does not serve must look as if it had not been raised. The flags
// are part of that: ABCDh has bit 0, the carry, set, and a call that cleared it would look like a
// success to a DOS program.
TEST(Interrupts, UnservedInterruptReturnsEveryRegisterAsLoaded) {
    boot_from_text("", "case");
    for (int n : {0x00, 0x13, 0x16, 0x1A, 0x20, 0x60, 0xFF}) {
        // The values go in by position, so they depend on the order of the members of Registers:
        // ES is the ninth and the flags are the tenth.
        Registers r{0x1234, 0x2345, 0x3456, 0x4567, 0x5678, 0x6789, 0x789A, 0x89AB, 0x9ABC, 0xABCD};
        int86(n, r);
        EXPECT_EQ(r.ax, 0x1234) << n;
        EXPECT_EQ(r.bx, 0x2345) << n;
        EXPECT_EQ(r.es, 0x9ABC) << n;
        EXPECT_EQ(r.flags, 0xABCD) << n;
    }
}

// What a program reads to tell the display adapter: the CRTC port of the
// BIOS data area, then INT 10h AX=1A00h, then AX=1200h BX=0010h with the
// other registers as the first call left them.
struct DisplayCase {
    const char* profile;
    std::uint16_t crtc;
    // Only the VGA row answers AX=1A00h by default, with 1Ah in AL and its display code in BL. The
    // other rows get AX back as loaded and BX still 0.
    std::uint16_t ax_after_1a00, bx_after_1a00;
    // 0010h is BX as it was loaded, so the call went unanswered: that is the result for MDA and
    // CGA. EGA and VGA change BL to 03h.
    std::uint16_t bx_after_1200;
    std::uint8_t display_code;  // BL after AX=1A00h once int10.dcc says it is supported
};

// The display codes as the video BIOS numbers them: 01h MDA, 02h CGA, 04h
// EGA with a colour display, 08h VGA with a colour display.
const DisplayCase display_cases[] = {
    {"[services]\nint10.adapter = MDA", kMonoCrtc, 0x1A00, 0x0000, 0x0010, 0x01},
    {"[services]\nint10.adapter = CGA", kColourCrtc, 0x1A00, 0x0000, 0x0010, 0x02},
    {"[services]\nint10.adapter = EGA", kColourCrtc, 0x1A00, 0x0000, 0x0003, 0x04},
    {"[services]\nint10.adapter = VGA", kColourCrtc, 0x1A1A, 0x0008, 0x0003, 0x08},
};

TEST(Interrupts, DisplayAdapterPaths) {
    for (const auto& c : display_cases) {
        SCOPED_TRACE(c.profile);
        boot_from_text(c.profile, "case");
        EXPECT_EQ(bda_word(bda::kCrtcPort), c.crtc);
        // The registers not named start at zero, so the BX of 0000h expected from MDA, CGA and EGA
        // shows that the call left it alone.
        Registers r{.ax = 0x1A00};
        int86(vec::kVideo, r);
        EXPECT_EQ(r.ax, c.ax_after_1a00);
        EXPECT_EQ(r.bx, c.bx_after_1a00);
        // Only AX and BX are loaded again. The same Registers object serves both calls so that the
        // second sees the rest as the first left it.
        r.ax = 0x1200;
        r.bx = 0x0010;
        int86(vec::kVideo, r);
        EXPECT_EQ(r.bx, c.bx_after_1200);
        // The profile texts end inside [services], so a line added at the end still belongs to
        // that section. With the key set, MDA, CGA and EGA give their display code too.
        boot_from_text(std::string(c.profile) + "\nint10.dcc = 1Ah", "case");
        // A fresh set of registers, because the whole of BX is compared with the one-byte code:
        // anything left in BH would fail the check.
        Registers combination{.ax = 0x1A00};
        int86(vec::kVideo, combination);
        EXPECT_EQ(combination.bx, c.display_code);
    }
}

// Follows the way a program looks for an expanded-memory manager: take the segment of vector 67h
// from DOS, then read eight characters at the device name offset in that segment. The offset
// returned in BX plays no part. The unusual name shows that the text comes from the profile and is
// not a fixed one.
TEST(Interrupts, EmsNameStandsAtTheVectorSegment) {
    boot_from_text("[services]\nint67.name = \"EMMQXXX0\"", "case");
    Registers r{.ax = 0x3567};
    int86(vec::kDos, r);
    EXPECT_EQ(peek_text({r.es, kDeviceNameOffset}, 8), "EMMQXXX0");
    boot_from_text("[services]\nint67.name = \"EMM\"", "case");
    EXPECT_EQ(peek_text({kEmsDriverHeader.segment, kDeviceNameOffset}, 8), "EMM     ");  // blank-padded like a driver name
}

// A hook that returns true has answered, and its registers go back to the caller. One that returns
// false hands the call on with the registers as they were loaded, and the machine then answers or
// leaves them so.
TEST(Interrupts, HookAnswersFirstAndDeclinesToTheMachine) {
    boot_from_text("", "case");
    hook_interrupt(vec::kDos, [](Registers& r) {
        r.bx = 0xDEAD;  // scribbled even when declining
        if (r.ax != 0x1900) return false;
        r.ax = 0x1905;
        return true;
    });
    // Three calls for three paths: 1900h is taken by the hook, 3000h is declined and answered by
    // the machine, and 7700h is declined and has no answer from the machine either.
    Registers drive{.ax = 0x1900}, version{.ax = 0x3000, .bx = 7}, unserved{.ax = 0x7700, .bx = 7};
    int86(vec::kDos, drive);
    EXPECT_EQ(drive.ax, 0x1905);
    int86(vec::kDos, version);
    EXPECT_EQ(version.ax, 0x1606);
    // FF00h comes from the machine's own answer; neither the 7 loaded nor the DEADh written by the
    // hook may remain.
    EXPECT_EQ(version.bx, 0xFF00);
    int86(vec::kDos, unserved);
    EXPECT_EQ(unserved.bx, 7) << "what a declining hook wrote is undone";
    boot_from_text("", "case");  // a new boot keeps the hook
    Registers again{.ax = 0x1900};
    int86(vec::kDos, again);
    EXPECT_EQ(again.ax, 0x1905);
    // A null function removes the hook. As a boot would keep it, leaving it in place would make
    // later tests read drive 1905h where they expect 1902h.
    hook_interrupt(vec::kDos, nullptr);
    Registers gone{.ax = 0x1900};
    int86(vec::kDos, gone);
    EXPECT_EQ(gone.ax, 0x1902);
}

// A device's ports answer for it; a port that no device holds, or whose
// device is removed, reads 0 and takes writes without effect. A new boot
// keeps the device, as it keeps hooks.
TEST(Ports, EachDeviceAnswersAtItsOwnPorts) {
    boot_from_text("", "case");
    std::uint8_t latch = 0;
    // The device is a pair of functions, the read first and then the write. Both hold a reference
    // to the local `latch`, so the device has to be removed before this test returns.
    install_port(0x2F8, {[&latch] { return latch; }, [&latch](std::uint8_t v) { latch = v; }});
    outp(0x2F8, 0x5A);
    EXPECT_EQ(inp(0x2F8), 0x5A);
    outp(0x2F9, 0x11);
    EXPECT_EQ(inp(0x2F9), 0);
    EXPECT_EQ(inp(0x2F8), 0x5A) << "a write to another port leaves the device alone";
    boot_from_text("", "case");
    EXPECT_EQ(inp(0x2F8), 0x5A);
    // An empty device takes the port out of service. The write of 77h that follows must not reach
    // the old functions, which is why `latch` itself is checked at the end and still holds 5Ah.
    install_port(0x2F8, {});
    outp(0x2F8, 0x77);
    EXPECT_EQ(inp(0x2F8), 0);
    EXPECT_EQ(latch, 0x5A);
}

// A host disk in the 16-bit fields of function 36h: the cluster doubles
// until 65535 clusters hold the disk, up to 64 sectors; past 2 GB the
// counts stop at 65535.
TEST(Interrupts, HostDiskInSixteenBitFields) {
    struct Case {
        unsigned long long total, free;
        // In order: bytes per sector, sectors per cluster, free clusters, total clusters.
        DiskSpace fields;
    };
    // 1000 MB needs clusters of 32 sectors (16384 bytes): 64000 in all, and 100 MB free makes
    // 6400. 1 GB would come to 65536 of those, one too many, so the cluster doubles to 64 sectors
    // and the total is 32768. Free space rounds down: 512 free bytes in clusters of 1024 count as
    // 0.
    constexpr unsigned long long MB = 1 << 20, GB = 1ull << 30;
    const Case cases[] = {
        {10 * MB, 4 * MB, {512, 1, 8192, 20480}},
        {65535ull * 512, 0, {512, 1, 0, 65535}},
        {65536ull * 512, 512, {512, 2, 0, 32768}},
        {1000 * MB, 100 * MB, {512, 32, 6400, 64000}},
        {1 * GB, 100 * MB, {512, 64, 3200, 32768}},
        {2 * GB, 2 * GB - 32768, {512, 64, 65535, 65535}},
        {500 * GB, 300 * GB, {512, 64, 65535, 65535}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(host_disk_fields(c.total, c.free), c.fields);
    }
}

TEST(Cmos, ReadThroughPorts) {
    boot_from_text("[services]\nint15.kb = 15360\nint13.a = 1.44M\nint13.b = 1.2M\n"
                   "[runtime]\nclock = \"1991-03-21 14:05:09\"",
                   "case");
    // 15360 KB is 3C00h, so the low register holds 00h and the high one 3Ch. The figure stands in
    // two pairs of registers, but the checksum below counts 3Ch once: the second pair lies outside
    // the summed range.
    EXPECT_EQ(read_cmos(cmos::kExtendedLow), 0x00);
    EXPECT_EQ(read_cmos(cmos::kExtendedHigh), 0x3C);
    EXPECT_EQ(read_cmos(cmos::kExtended2Low) | read_cmos(cmos::kExtended2High) << 8, 15360);
    EXPECT_EQ(read_cmos(0x80 | cmos::kExtendedLow), 0x00) << "bit 7 masks NMI, not the index";
    EXPECT_EQ(read_cmos(0x80 | cmos::kExtendedHigh), 0x3C);
    // Drive A: is in the high four bits and B: in the low four: 4 for 1.44M and 2 for 1.2M.
    EXPECT_EQ(read_cmos(cmos::kDiskettes), 0x42);
    // 40h is the number of diskette drives less one in bits 6-7, 02h the coprocessor and 01h the
    // presence of a diskette drive. Bits 4-5 stay 0 for an EGA or VGA.
    EXPECT_EQ(read_cmos(cmos::kEquipment), 0x43) << "two diskettes, coprocessor, EGA/VGA display";
    EXPECT_EQ(read_cmos(cmos::kHardDiskTypes), 0xF0) << "one hard disk, type in 19h";
    EXPECT_EQ(read_cmos(cmos::kDisk0Type), 47);
    EXPECT_EQ(read_cmos(cmos::kBaseMemoryLow) | read_cmos(cmos::kBaseMemoryHigh) << 8, 640);
    // The clock registers hold decimal digits in four bits each, so 1991 splits into 19h and 91h,
    // and 14 hours read 14h and not 0Eh. The weekday counts from Sunday as 1.
    EXPECT_EQ(read_cmos(cmos::kCentury), 0x19);
    EXPECT_EQ(read_cmos(cmos::kSeconds), 0x09);
    EXPECT_EQ(read_cmos(cmos::kMinutes), 0x05);
    EXPECT_EQ(read_cmos(cmos::kHours), 0x14);
    EXPECT_EQ(read_cmos(cmos::kWeekday), 0x05) << "a Thursday";
    EXPECT_EQ(read_cmos(cmos::kDay), 0x21);
    EXPECT_EQ(read_cmos(cmos::kMonth), 0x03);
    EXPECT_EQ(read_cmos(cmos::kYear), 0x91);
    // 42h + F0h + 43h + 80h + 02h + 3Ch + 2Fh (10h, 12h, 14h, 15h, 16h, 18h, 19h) = 0262h,
    // the high byte first
    EXPECT_EQ(read_cmos(cmos::kChecksumHigh), 0x02);
    EXPECT_EQ(read_cmos(cmos::kChecksumLow), 0x62);
}

// Bytes of [cmos] are laid over those worked out from the keys, and the checksum is summed after
// that. Only the named registers change: 12h = 0 0 clears 12h and 13h, while 14h keeps 02h (no
// diskette) in spite of the 60h in 10h, and 19h keeps the disk type 2Fh.
TEST(Cmos, ProfileBytesOverrideAndChecksumFollows) {
    boot_from_text("[services]\nint15.kb = 0\n[cmos]\n10h = 60h\n12h = 0 0\n", "case");
    EXPECT_EQ(read_cmos(cmos::kDiskettes), 0x60);
    EXPECT_EQ(read_cmos(cmos::kHardDiskTypes), 0x00);
    // 60h + 02h + 80h + 02h + 2Fh (10h, 14h, 15h, 16h, 19h) = 0113h
    EXPECT_EQ(read_cmos(cmos::kChecksumHigh), 0x01);
    EXPECT_EQ(read_cmos(cmos::kChecksumLow), 0x13);
    boot_from_text("[cmos]\n2Eh = 0 0\n", "case");  // a bad checksum kept as given
    EXPECT_EQ(read_cmos(cmos::kChecksumHigh), 0);
    EXPECT_EQ(read_cmos(cmos::kChecksumLow), 0);
}

// Register 40h is plain storage and keeps what is written. The seconds are worked out from the
// clock, so the 59h written there is not what comes back.
TEST(Cmos, WrittenThroughPorts) {
    boot_from_text("[runtime]\nclock = \"1991-03-21 14:05:09\"", "case");
    outp(cmos::kIndexPort, 0x40);
    outp(cmos::kDataPort, 0xA5);
    EXPECT_EQ(read_cmos(0x40), 0xA5);
    outp(cmos::kIndexPort, cmos::kSeconds);
    outp(cmos::kDataPort, 0x59);
    EXPECT_EQ(read_cmos(cmos::kSeconds), 0x09) << "the seconds keep following the clock";
}

TEST(Ports, OthersReadZeroAndIgnoreWrites) {
    boot_from_text("", "case");
    std::uint8_t equipment_low = peek(kBiosDataSegment, bda::kEquipment);
    std::uint8_t base = read_cmos(cmos::kBaseMemoryLow);
    // The CMOS data port 71h is left out because a write to it does have an effect. The index port
    // 70h is in the list: it takes writes but reads as 0.
    for (unsigned port : {0x00u, 0x20u, 0x60u, 0x61u, 0x70u, 0x72u, 0x73u, 0x3D4u, 0x3D5u, 0x378u, 0xFFFFu}) {
        outp(std::uint16_t(port), 0x5A);
        EXPECT_EQ(inp(std::uint16_t(port)), 0) << port;
    }
    // The loop wrote 5Ah to the index port, so the register has to be selected again before the
    // data port is read.
    outp(cmos::kIndexPort, cmos::kBaseMemoryLow);
    EXPECT_EQ(inp(cmos::kDataPort), base);
    EXPECT_EQ(peek(kBiosDataSegment, bda::kEquipment), equipment_low);
}

// An address is segment times 16 plus offset, cut to 20 bits. FFFF:0015 is 100005h and wraps to
// 00005h, and FFFF:FFFF is 10FFEFh and wraps to 0FFEFh.
TEST(Memory, PeekWrapsAtOneMegabyte) {
    boot_from_text("", "case");
    EXPECT_EQ(peek(rom::kModelByte.segment, rom::kModelByte.offset), 0xFC);
    EXPECT_EQ(peek(0xF000, 0xFFFE), 0xFC);
    // poke takes the value first, then the segment and the offset: this puts 77h at 0000:0005.
    poke(0x77, 0, 5);
    EXPECT_EQ(peek(0xFFFF, 0x0015), 0x77);
    EXPECT_EQ(peek(0xFFFF, 0xFFFF), peek(0x0000, 0xFFEF));
    EXPECT_EQ(physical(0xFFFF, 0xFFFF), 0xFFEFu);
}

struct LayoutCase {
    const char* name;
    const char* profile;
    FarAddress at;
    int size;  // 1 byte or 2 (a word)
    int value;
};

constexpr FarAddress in_bda(std::uint16_t offset) { return {kBiosDataSegment, offset}; }

// The equipment word 4402h is one printer (4000h), two serial ports (0400h) and the coprocessor
// (02h); a mono adapter adds 30h. A text page takes 2 bytes a cell, rounded up: 80 x 25 is 4000
// bytes and gives 1000h, 80 x 50 is 8000 and gives 2000h. Offset 0F9Eh is the last cell of the 80
// x 25 page. A cell read as a word has its character low and its attribute high, so a blank is
// 0720h.
const LayoutCase layout_cases[] = {
    {"model byte of an AT", "", rom::kModelByte, 1, 0xFC},
    {"conventional KB", "", in_bda(bda::kMemoryKb), 2, 640},
    {"COM1", "", in_bda(bda::kSerialPorts), 2, 0x3F8},
    {"COM2", "", in_bda(bda::kSerialPorts + 2), 2, 0x2F8},
    {"no COM3", "", in_bda(bda::kSerialPorts + 4), 2, 0},
    {"LPT1", "", in_bda(bda::kParallelPorts), 2, 0x378},
    {"no LPT2", "", in_bda(bda::kParallelPorts + 2), 2, 0},
    {"LPT3 of a whole equipment word", "[services]\nint11.equipment = C000h", in_bda(bda::kParallelPorts + 4), 2, 0x3BC},
    {"equipment: coprocessor, no diskette, VGA", "", in_bda(bda::kEquipment), 2, 0x4402},
    {"empty type-ahead ring", "", in_bda(bda::kKeyboardHead), 2, bda::kKeyboardRing},
    {"video mode 3", "", in_bda(bda::kVideoMode), 1, 3},
    {"80 columns", "", in_bda(bda::kColumns), 2, 80},
    {"page of 80 x 25", "", in_bda(bda::kPageSize), 2, 0x1000},
    {"page of 80 x 50", "[runtime]\nrows = 50", in_bda(bda::kPageSize), 2, 0x2000},
    {"active page", "", in_bda(bda::kActivePage), 1, 0},
    {"colour CRTC", "", in_bda(bda::kCrtcPort), 2, kColourCrtc},
    {"mono CRTC", "[services]\nint10.adapter = MDA", in_bda(bda::kCrtcPort), 2, kMonoCrtc},
    {"mono mode 7", "[services]\nint10.adapter = MDA", in_bda(bda::kVideoMode), 1, 7},
    {"mono equipment video bits", "[services]\nint10.adapter = MDA", in_bda(bda::kEquipment), 2, 0x4432},
    {"one hard disk for C:", "", in_bda(bda::kHardDisks), 1, 1},
    {"no hard disk", "[dos]\ndrive.C = \"\"\ndrive.A = \"/\"\ncurrent = A", in_bda(bda::kHardDisks), 1, 0},
    {"two hard disks", "[dos]\ndrive.D = \"/\"", in_bda(bda::kHardDisks), 1, 2},
    {"rows - 1", "", in_bda(bda::kRowsLess1), 1, 24},
    {"rows - 1 of 43 rows", "[runtime]\nrows = 43", in_bda(bda::kRowsLess1), 1, 42},
    {"no rows byte on CGA", "[services]\nint10.adapter = CGA", in_bda(bda::kRowsLess1), 1, 0},
    {"shift state from the profile", "[services]\nint16.shift = 70h", in_bda(bda::kShiftState), 1, 0x70},
    {"memory bytes override", "[memory]\n0040:0017 = 80h", in_bda(bda::kShiftState), 1, shift::kInsert},
    {"blank colour text page", "", {kColourVideoSegment, 0x0F9E}, 2, 0x0720},
    {"blank mono text page", "[services]\nint10.adapter = MDA", {kMonoVideoSegment, 0x0000}, 2, 0x0720},
    {"text bytes in code page 437", "[memory]\nB800:0000 = \"é\" 1Fh", {kColourVideoSegment, 0x0000}, 2, 0x1F82},
};

TEST(Memory, LaidOutFromTheProfile) {
    for (const auto& c : layout_cases) {
        SCOPED_TRACE(c.name);
        boot_from_text(c.profile, "case");
        // A one-byte row has to use peek: a word read would bring in the neighbouring byte as the
        // high half.
        int got = c.size == 1 ? peek(c.at.segment, c.at.offset) : peek_word(c.at.segment, c.at.offset);
        EXPECT_EQ(got, c.value);
    }
}

TEST(Memory, DefaultRomTextsAndVideoSegment) {
    boot_from_text("", "case");
    EXPECT_EQ(peek_text(rom::kIbmText, 3), "IBM");
    EXPECT_EQ(peek_text(rom::kBiosDate, 8), "01/10/84");
    EXPECT_EQ(video_segment(), kColourVideoSegment);
    boot_from_text("[services]\nint10.adapter = MDA", "case");
    EXPECT_EQ(video_segment(), kMonoVideoSegment);
    EXPECT_TRUE(profile().mono());
}

TEST(Boot, ReadsTheFileNamedInTheSetting) {
    // The process number in the name keeps test processes running at the same time from writing
    // each other's file.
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
        // Opening for writing cuts the file to zero length; nothing is written to it.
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
    // Takes the setting away so that later boots in this process do not look for the removed file;
    // the boot that follows leaves a default machine after the failed ones.
    unsetenv("MORVANE_MACHINE");
    boot();
    EXPECT_EQ(bda_word(bda::kMemoryKb), 640);
}

}  // namespace
}  // namespace gesterr::pc
