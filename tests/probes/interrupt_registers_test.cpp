// Every register an interrupt service hands back, on failure as on success:
// each call starts from distinct sentinels and compares AX to ES and the
// flags whole, so that a service that clobbers a register it should leave,
// or forgets one it should set, fails. The expected values come from the
// BIOS and DOS conventions and from the profile of each case.
#include <cstdio>
#include <string>

#include "platform/pc/facts.h"
#include "platform/pc/machine.h"
#include "probes/kit.h"
#include "tests/probes/machine_state.h"

namespace gesterr::probes::testing {
namespace {

// An AT with EGA, two diskettes, one serial port, two printers (LPT2 out of
// paper and in error), DOS 3.30 without SHARE, no mouse, no expanded
// memory, current drive D: with fixed disk figures.
constexpr const char* kAt =
    "[services]\nint10.adapter = EGA\nint11.serial = 1\nint11.printers = 2\nint11.fpu = no\n"
    "int12.kb = 512\nint13.a = 1.2M\nint13.b = 720K\nint15.kb = 3072\nint17.status2 = 28h\n"
    "int21.version = 3.30\nint2f.share = no\n"
    "[dos]\ncurrent = D\ndrive.D = \"/\"\nspace.D = 512 4 20000 30000\n";
// A 486 with VGA, DOS 6.22 and SHARE, a two-button mouse, an EMS 3.2
// manager, vector 60h set to 5678:1234, and C: that cannot be measured.
constexpr const char* kVga =
    "[services]\nint10.adapter = VGA\nint15.kb = 15360\nint33.mouse = yes\n"
    "int67.name = \"EMMXXXX0\"\nint67.version = 3.2\n"
    "[memory]\n0000:0180 = 34h 12h 78h 56h\n"
    "[dos]\nspace.C = 512 65535 1 1\n";
constexpr const char* kMda = "[services]\nint10.adapter = MDA\nint15.kb = 0\n";
constexpr const char* kMdaWithEgaBios = "[services]\nint10.adapter = MDA\nint10.ega_bl = 00h\nint15.kb = 0\n";
constexpr const char* kThreeButtons = "[services]\nint33.mouse = 3\nint15.kb = 0\n";
constexpr const char* kEquipmentInMemory = "[services]\nint15.kb = 0\n[memory]\n0040:0010 = 61h 44h\n";

// What a case loads: its own registers, a sentinel in every other one. Both
// bytes of each sentinel differ from every other, so a byte written into
// the wrong half, or a register copied into another, shows.
struct In {
    std::uint16_t ax = 0xA1A2, bx = 0xB1B2, cx = 0xC1C2, dx = 0xD1D2, si = 0x5152, di = 0xD3D4, bp = 0xB3B4,
                  ds = 0xD5D6, es = 0xE1E2;
};

enum class Carry { kept, cleared };

// What comes back: a value, or the register as it was loaded.
constexpr int loaded = -1;
struct Out {
    int ax = loaded, bx = loaded, cx = loaded, dx = loaded, si = loaded, di = loaded, bp = loaded, ds = loaded,
        es = loaded;
    Carry carry = Carry::kept;
};

struct Case {
    const char* name;
    const char* profile;
    int n;
    In in;
    Out out;  // {} for a call that nothing serves: everything as loaded
};

const Case cases[] = {
    // INT 10h: AL 1Ah when the display combination is supported, BL the
    // active display (08h VGA colour), BH the other (00h none).
    {"10h 1A00h on a VGA", kVga, 0x10, {.ax = 0x1A00}, {.ax = 0x1A1A, .bx = 0x0008}},
    {"10h 1A00h unsupported on an EGA: AL 00h, BX kept", kAt, 0x10, {.ax = 0x1A00}, {.ax = 0x1A00}},
    // AH=12h BL=10h: BH 0 colour / 1 mono, BL 03h 256K, CH no feature bits,
    // CL switches 9 (enhanced colour display); AX as loaded.
    {"10h 1200h on a VGA", kVga, 0x10, {.ax = 0x1200, .bx = 0x0010}, {.bx = 0x0003, .cx = 0x0009}},
    {"10h 1200h on an EGA", kAt, 0x10, {.ax = 0x1200, .bx = 0x0010}, {.bx = 0x0003, .cx = 0x0009}},
    {"10h 1200h of a mono display", kMdaWithEgaBios, 0x10, {.ax = 0x1200, .bx = 0x0010}, {.bx = 0x0100, .cx = 0x0009}},
    {"10h 1200h on an MDA: BL still 10h", kMda, 0x10, {.ax = 0x1200, .bx = 0x0010}, {}},
    {"10h AH=0Fh is not served", kVga, 0x10, {.ax = 0x0F00}, {}},
    // INT 11h: 2 diskettes (bit 0, bits 6-7 = 1), EGA (00), 1 serial port
    // (bits 9-11), 2 printers (bits 14-15), no coprocessor.
    {"11h equipment of the keys", kAt, 0x11, {}, {.ax = 0x8241}},
    {"11h equipment laid in the BIOS data area", kEquipmentInMemory, 0x11, {}, {.ax = 0x4461}},
    {"only the low byte selects the vector", kAt, 0x111, {}, {.ax = 0x8241}},
    {"12h conventional memory", kAt, 0x12, {}, {.ax = 512}},
    {"15h AH=88h extended memory", kAt, 0x15, {.ax = 0x88A2}, {.ax = 3072, .carry = Carry::cleared}},
    {"15h AH=88h of a 486", kVga, 0x15, {.ax = 0x8800}, {.ax = 15360, .carry = Carry::cleared}},
    {"15h AH=C0h is not served", kAt, 0x15, {.ax = 0xC000}, {}},
    {"16h AH=02h is not served", kAt, 0x16, {.ax = 0x0200}, {}},
    // INT 17h AH=02h: AH the status of the printer DX, AL kept.
    {"17h LPT1 ready", kAt, 0x17, {.ax = 0x02A2, .dx = 0}, {.ax = 0x90A2}},
    {"17h LPT2 of the profile", kAt, 0x17, {.ax = 0x02A2, .dx = 1}, {.ax = 0x28A2}},
    {"17h LPT3 absent", kAt, 0x17, {.ax = 0x02A2, .dx = 2}, {.ax = 0x30A2}},
    {"17h LPT4 does not exist", kAt, 0x17, {.ax = 0x02A2, .dx = 3}, {}},
    {"17h AH=00h is not served", kAt, 0x17, {.ax = 0x0041, .dx = 0}, {}},
    // INT 21h.
    {"21h 19h current drive D:", kAt, 0x21, {.ax = 0x19A2}, {.ax = 0x1903}},
    {"21h 19h current drive C:", kVga, 0x21, {.ax = 0x19A2}, {.ax = 0x1902}},
    // AL major, AH minor; BH OEM FFh (Microsoft), BL:CX serial 0.
    {"21h 30h DOS 3.30", kAt, 0x21, {.ax = 0x3000}, {.ax = 0x1E03, .bx = 0xFF00, .cx = 0x0000}},
    {"21h 30h DOS 6.22", kVga, 0x21, {.ax = 0x3000}, {.ax = 0x1606, .bx = 0xFF00, .cx = 0x0000}},
    // From DOS 5 on, AL=01h asks for the version flags in BH instead (b3
    // DOS in ROM: not here); an older DOS ignores AL.
    {"21h 30h AL=01h of DOS 6.22", kVga, 0x21, {.ax = 0x3001}, {.ax = 0x1606, .bx = 0x0000, .cx = 0x0000}},
    {"21h 30h AL=01h of DOS 3.30", kAt, 0x21, {.ax = 0x3001}, {.ax = 0x1E03, .bx = 0xFF00, .cx = 0x0000}},
    {"21h 35h vector of the profile's memory", kVga, 0x21, {.ax = 0x3560}, {.bx = 0x1234, .es = 0x5678}},
    {"21h 35h vector 67h leads to the driver", kVga, 0x21, {.ax = 0x3567},
     {.bx = pc::kEmsDriverEntry.offset, .es = pc::kEmsDriverEntry.segment}},
    {"21h 35h vector 33h leads to the mouse driver", kVga, 0x21, {.ax = 0x3533},
     {.bx = pc::kMouseDriverEntry.offset, .es = pc::kMouseDriverEntry.segment}},
    {"21h 35h vector 67h without a manager", kAt, 0x21, {.ax = 0x3567}, {.bx = 0, .es = 0}},
    // 36h: AX sectors per cluster, BX free clusters, CX bytes per sector,
    // DX total clusters, carry clear; AX FFFFh alone for a drive it cannot
    // give.
    {"21h 36h default drive", kAt, 0x21, {.ax = 0x36A2, .dx = 0xD100},
     {.ax = 4, .bx = 20000, .cx = 512, .dx = 30000, .carry = Carry::cleared}},
    {"21h 36h drive D:", kAt, 0x21, {.ax = 0x36A2, .dx = 0xD104},
     {.ax = 4, .bx = 20000, .cx = 512, .dx = 30000, .carry = Carry::cleared}},
    {"21h 36h unmapped drive E:", kAt, 0x21, {.ax = 0x36A2, .dx = 0xD105}, {.ax = 0xFFFF}},
    {"21h 36h diskette A: without a folder", kAt, 0x21, {.ax = 0x36A2, .dx = 0xD101}, {.ax = 0xFFFF}},
    {"21h 36h drive C: that cannot be measured", kVga, 0x21, {.ax = 0x36A2, .dx = 0xD103}, {.ax = 0xFFFF}},
    {"21h 2Ah is not served", kAt, 0x21, {.ax = 0x2A00}, {}},
    {"21h 52h is not served", kVga, 0x21, {.ax = 0x5200}, {}},
    // INT 2Fh AX=1000h: AL FFh installed, 00h not installed.
    {"2Fh 1000h SHARE installed", kVga, 0x2F, {.ax = 0x1000}, {.ax = 0x10FF}},
    {"2Fh 1000h SHARE absent", kAt, 0x2F, {.ax = 0x1000}, {.ax = 0x1000}},
    {"2Fh 1100h is not served", kVga, 0x2F, {.ax = 0x1100}, {}},
    // INT 33h AX=0: AX FFFFh installed, BX FFFFh two buttons, 3 three.
    {"33h 0000h two buttons", kVga, 0x33, {.ax = 0x0000}, {.ax = 0xFFFF, .bx = 0xFFFF}},
    {"33h 0000h three buttons", kThreeButtons, 0x33, {.ax = 0x0000}, {.ax = 0xFFFF, .bx = 0x0003}},
    {"33h without a mouse driver", kAt, 0x33, {.ax = 0x0000}, {}},
    {"33h 0003h is not served", kVga, 0x33, {.ax = 0x0003}, {}},
    // INT 67h: AH 00h success; AH=46h AL the version in BCD.
    {"67h 46h EMS version 3.2", kVga, 0x67, {.ax = 0x46A2}, {.ax = 0x0032}},
    {"67h 40h EMS status", kVga, 0x67, {.ax = 0x40A2}, {.ax = 0x00A2}},
    {"67h 41h is not served", kVga, 0x67, {.ax = 0x4100}, {}},
    {"67h without a manager", kAt, 0x67, {.ax = 0x4600}, {}},
    // Interrupts nothing serves.
    {"00h", kAt, 0x00, {}, {}},
    {"13h", kAt, 0x13, {.ax = 0x0800, .dx = 0x0080}, {}},
    {"1Ah", kVga, 0x1A, {.ax = 0x0200}, {}},
    {"FFh", kVga, 0xFF, {}, {}},
};

std::string show(const pc::Registers& r) {
    char s[80];
    std::snprintf(s, sizeof s, "AX=%04X BX=%04X CX=%04X DX=%04X SI=%04X DI=%04X BP=%04X DS=%04X ES=%04X FL=%04X",
                  r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es, r.flags);
    return s;
}

pc::Registers loaded_registers(const In& in, std::uint16_t flags) {
    return {in.ax, in.bx, in.cx, in.dx, in.si, in.di, in.bp, in.ds, in.es, flags};
}

pc::Registers expected(const Case& c, std::uint16_t flags_in) {
    auto pick = [](int out, std::uint16_t in) { return out == loaded ? in : static_cast<std::uint16_t>(out); };
    const In& i = c.in;
    const Out& o = c.out;
    auto flags = static_cast<std::uint16_t>(o.carry == Carry::cleared ? flags_in & ~1 : flags_in);
    return {pick(o.ax, i.ax), pick(o.bx, i.bx), pick(o.cx, i.cx), pick(o.dx, i.dx), pick(o.si, i.si),
            pick(o.di, i.di), pick(o.bp, i.bp), pick(o.ds, i.ds), pick(o.es, i.es), flags};
}

// The flags as loaded: the other bits distinct, the carry clear or set.
constexpr std::uint16_t kFlagsCarryClear = 0x7AB2, kFlagsCarrySet = 0x7AB3;

// Through the machine itself, with the DOS personality's hook of 21h in
// place (as the program runs) and without it (the machine's own answers to
// 19h and 36h, from the same profile), the carry loaded clear and set.
TEST_F(MachineState, EveryServiceHandsBackEveryRegister) {
    for (bool dos_hook : {true, false}) {
        for (std::uint16_t flags : {kFlagsCarryClear, kFlagsCarrySet}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (dos_hook ? ", DOS booted" : ", bare machine") +
                             (flags & 1 ? ", carry set" : ", carry clear"));
                boot(c.profile);
                if (!dos_hook) hook(pc::vec::kDos, {});
                pc::Registers r = loaded_registers(c.in, flags);
                pc::int86(c.n, r);
                EXPECT_EQ(show(r), show(expected(c, flags)));
            }
        }
    }
}

// Through the kit as a probe issues it: elements 1 to 9 are loaded, the
// flags go in as 0 whatever element 10 holds, and all ten come back.
TEST_F(MachineState, EveryServiceHandsBackEveryRegisterThroughTheKit) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boot(c.profile);
        const In& i = c.in;
        Value regs = Value::array({i.ax, i.bx, i.cx, i.dx, i.si, i.di, i.bp, i.ds, i.es, kFlagsCarrySet});
        ASSERT_TRUE(FT_INT86({c.n, regs}).logical());
        auto word = [&](Register e) { return static_cast<std::uint16_t>(static_cast<int>(regs.at(e).num())); };
        pc::Registers got{word(R_AX), word(R_BX), word(R_CX), word(R_DX), word(R_SI),
                          word(R_DI), word(R_BP), word(R_DS), word(R_ES), word(R_FLAGS)};
        EXPECT_EQ(show(got), show(expected(c, 0)));
    }
}

}  // namespace
}  // namespace gesterr::probes::testing
