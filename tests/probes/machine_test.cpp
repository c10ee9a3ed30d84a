/*
 * Checks the probes that identify the PC, its BIOS, equipment, video adapter, mouse, keyboard
 * toggles, DOS version and SHARE. A table row typically boots a profile whose memory bytes or
 * service settings describe one machine, then compares the probe's answer. Where the interrupt
 * traffic itself matters, a hook records the registers; it returns false to let the profile's
 * service answer, or true when it has answered itself.
 */
#include "platform/pc/facts.h"
#include "platform/pc/memory.h"
#include "platform/rt/cp437.h"
#include "probes/machine.h"
#include "tests/probes/machine_state.h"

namespace gesterr::probes::testing {
namespace {

using Machine = MachineState;

// The byte at FFFF:000E decides alone. FCh and FFh give the same name, and a value with no name of
// its own gives the undetermined text, not an error.
TEST_F(Machine, TypePcFromTheModelByte) {
    struct Case {
        const char* byte;
        std::string type;
    };
    const Case cases[] = {
        {"FCh", "PC/AT"}, {"FFh", "PC/AT"}, {"FEh", "PC/XT"}, {"FDh", "PCjr"},
        {"FBh", "Indéterminé"_cp}, {"FAh", "Indéterminé"_cp}, {"F8h", "Indéterminé"_cp}, {"00h", "Indéterminé"_cp},
    };
    for (const auto& c : cases) {
        boot(std::string("[memory]\nFFFF:000E = ") + c.byte);
        EXPECT_EQ(TYPE_PC(), c.type) << c.byte;
    }
}

TEST_F(Machine, MakerFromTheRomTextsAndTheDateOnlyForIbm) {
    struct Case {
        const char* memory;
        const char* maker;
        const char* date;
    };
    // The texts are compared exactly, case included, and IBM wins when COMPAQ is there too. The
    // last two rows set only the date and still give IBM, because that text is already on the
    // default machine. The date is eight raw bytes for IBM, and a single ? for the others.
    const Case cases[] = {
        {"FE00:000E = \"IBM\"\nFFFE:000A = \"COMPAQ\"", "IBM ou compatible PC", "01/10/84"},
        {"FE00:000E = \"ibm\"\nFFFE:000A = \"COMPAQ\"", "COMPAQ", "?"},
        {"FE00:000E = \"IBm\"\nFC05:0000 = \"OLIVETTI\"", "OLIVETTI", "?"},
        {"FE00:000E = \"ibm\"\nFFFE:000A = \"Compaq\"\nFC05:0000 = \"OLIVETTi\"", "Machine inconnue", "?"},
        {"FE00:000E = \"IB \"", "Machine inconnue", "?"},
        {"F000:FFF5 = \"Hello!!!\"", "IBM ou compatible PC", "Hello!!!"},
        {"F000:FFF5 = 0 1 2 3 4 5 6 255", "IBM ou compatible PC", "\x00\x01\x02\x03\x04\x05\x06\xFF"},
    };
    for (const auto& c : cases) {
        boot(std::string("[memory]\n") + c.memory);
        EXPECT_EQ(MARQUE_PC(), c.maker) << c.memory;
        // The length is passed explicitly because the last row's date starts with a zero byte,
        // where a plain C string would end.
        EXPECT_EQ(DATE_BIOS(), std::string(c.date, c.date == std::string_view("?") ? 1 : 8)) << c.memory;
    }
}

TEST_F(Machine, BiosEquipFromInterrupt11AndTheHardDiskCount) {
    struct Case {
        const char* memory;
        const char* equipment;
    };
    // The first four numbers come from the equipment word and the fifth from the byte at
    // 0040:0075. The row with 8000h leaves that byte out and gets the default machine's single
    // hard disk.
    const Case cases[] = {
        {"0040:0010 = 61h 44h\n0040:0075 = 1", "{2, 2, 1, 0, 1}"},
        {"0040:0010 = 00h 00h\n0040:0075 = 0", "{0, 0, 0, 0, 0}"},
        {"0040:0010 = 01h C0h\n0040:0075 = 2", "{1, 0, 3, 0, 2}"},
        {"0040:0010 = 00h 80h", "{0, 0, 2, 0, 1}"},
        {"0040:0010 = FFh FFh\n0040:0075 = FFh", "{4, 7, 3, 1, 255}"},
    };
    for (const auto& c : cases) {
        boot(std::string("[memory]\n") + c.memory);
        EXPECT_EQ(show(BIOS_EQUIP()), c.equipment) << c.memory;
    }
}

TEST_F(Machine, InfosVideTakesTheAdaptersPath) {
    struct Case {
        const char* profile;
        const char* video;
        std::vector<std::pair<int, int>> calls;  // AX, BX as each INT 10h came in
    };
    // A port word of 03B4h means monochrome without any interrupt; 13B4h does not, so the whole
    // word counts. Otherwise AX=1A00h is tried first, and AX=1200h with BL=10h follows only if
    // that gives no VGA. Mode, page and page size are read from the BIOS data area: 13h is 19, and
    // A0h 0Fh is 0FA0h, 4000.
    const Case cases[] = {
        {"[services]\nint10.adapter = MDA", "{\"Monochrome\", 7, 0, 4096}", {}},
        {"[services]\nint10.adapter = VGA", "{\"VGA\", 3, 0, 4096}", {{0x1A00, 0}}},
        {"[services]\nint10.adapter = EGA", "{\"EGA\", 3, 0, 4096}", {{0x1A00, 0}, {0x1200, 0x0010}}},
        {"[services]\nint10.adapter = CGA", "{\"CGA\", 3, 0, 4096}", {{0x1A00, 0}, {0x1200, 0x0010}}},
        // The CRT controller port decides before any interrupt.
        {"[memory]\n0040:0063 = B4h 03h", "{\"Monochrome\", 3, 0, 4096}", {}},
        {"[memory]\n0040:0063 = B4h 13h", "{\"VGA\", 3, 0, 4096}", {{0x1A00, 0}}},
        {"[memory]\n0040:0049 = 13h\n0040:0062 = 2\n0040:004C = A0h 0Fh", "{\"VGA\", 19, 2, 4000}", {{0x1A00, 0}}},
        {"[services]\nint10.adapter = VGA\nint10.dcc = 00h\nint10.ega_bl = 10h", "{\"CGA\", 3, 0, 4096}",
         {{0x1A00, 0}, {0x1200, 0x0010}}},
    };
    std::vector<std::pair<int, int>> calls;
    for (const auto& c : cases) {
        boot(c.profile);
        calls.clear();
        // Only records: returning false passes the call on to the adapter service set up by the
        // profile.
        hook(pc::vec::kVideo, [&](pc::Registers& r) {
            calls.emplace_back(r.ax, r.bx);
            return false;
        });
        EXPECT_EQ(show(INFOS_VIDE()), c.video) << c.profile;
        EXPECT_EQ(calls, c.calls) << c.profile;
    }
}

TEST_F(Machine, InfosVideSecondCallKeepsTheFirstCallsOtherRegisters) {
    boot("[services]\nint10.adapter = EGA");
    std::vector<pc::Registers> calls;
    hook(pc::vec::kVideo, [&](pc::Registers& r) {
        calls.push_back(r);
        // The call was just added, so the size is 1 during the first call, which is answered here.
        // The second goes on to the EGA service.
        if (calls.size() > 1) return false;
        r.cx = 0x1234;  // an answer without 1Ah in AL
        r.si = 0x8001;
        return true;
    });
    EXPECT_EQ(show(INFOS_VIDE().at(1)), "\"EGA\"");
    ASSERT_EQ(calls.size(), 2u);
    // The probe reloads what it needs for the second call and leaves the rest of the block as the
    // first answer left it; a fresh block would hold 0 here.
    EXPECT_EQ(calls[1].cx, 0x1234);
    EXPECT_EQ(calls[1].si, 0x8001);
}

TEST_F(Machine, MouseDriverAnswersItsReset) {
    struct Case {
        const char* mouse;
        bool present;
    };
    for (auto c : {Case{"no", false}, Case{"yes", true}, Case{"2", true}, Case{"3", true}}) {
        boot(std::string("[services]\nint33.mouse = ") + c.mouse);
        EXPECT_EQ(IS_MOUSE(), c.present) << c.mouse;
    }
    // Any AX but 0 counts, and the AX loaded is 0.
    int loaded = -1;
    hook(pc::vec::kMouse, [&](pc::Registers& r) {
        loaded = r.ax;
        r.ax = 1;
        return true;
    });
    EXPECT_TRUE(IS_MOUSE());
    EXPECT_EQ(loaded, 0);
}

TEST_F(Machine, StatusKeyGivesTheFourToggles) {
    // 90h is 80h plus 10h, the first and fourth toggles.
    boot("[services]\nint16.shift = 90h");
    EXPECT_EQ(show(STATUS_KEY()), "{.T., .F., .F., .T.}");
    // The low four bits, 0Fh, are keys held down and not toggles, so they must not show in the
    // answer.
    pc::poke(pc::shift::kNumLock | pc::shift::kCapsLock | 0x0F, pc::kBiosDataSegment, pc::bda::kShiftState);
    EXPECT_EQ(show(STATUS_KEY()), "{.F., .T., .T., .F.}");
}

TEST_F(Machine, OsIsAlwaysDos) { EXPECT_EQ(OS(), "MS/PC-DOS"); }

TEST_F(Machine, DosVerWritesMajorAndMinorInDecimal) {
    struct Case {
        const char* version;
        const char* text;
    };
    // The minor number is written without padding: 4.05 holds minor 5 and reads back as 4.5, the
    // same as 4.5 itself, while 3.30 keeps its 30.
    for (auto c : {Case{"6.22", "6.22"}, Case{"3.30", "3.30"}, Case{"5.0", "5.0"}, Case{"4.5", "4.5"},
                   Case{"4.05", "4.5"}, Case{"10.0", "10.0"}, Case{"0.0", "0.0"}}) {
        boot(std::string("[services]\nint21.version = ") + c.version);
        EXPECT_EQ(DOS_VER(), c.text) << c.version;
    }
}

TEST_F(Machine, ShareAnswersItsInstallationCheck) {
    boot("[services]\nint2f.share = yes");
    EXPECT_TRUE(IS_SHARE());
    boot("[services]\nint2f.share = no");
    EXPECT_FALSE(IS_SHARE());
    struct Case {
        int ax;
        bool installed;
    };
    pc::Registers loaded;
    // Only AL equal to FFh counts as installed: 10FFh and FFFFh pass whatever AH holds, and 1001h
    // or 00FEh do not.
    for (auto c : {Case{0x10FF, true}, Case{0xFFFF, true}, Case{0x1000, false}, Case{0x1001, false}, Case{0x00FE, false}}) {
        // The answer is copied into the handler because c lasts for one pass of the loop only,
        // while the handler stays installed until it is replaced or the test ends.
        hook(pc::vec::kMultiplex, [&loaded, ax = c.ax](pc::Registers& r) {
            loaded = r;
            r.ax = static_cast<std::uint16_t>(ax);
            return true;
        });
        EXPECT_EQ(IS_SHARE(), c.installed) << std::hex << c.ax;
        EXPECT_EQ(loaded.ax, 0x1000);
        EXPECT_EQ(loaded.cx, 0);
    }
}

}  // namespace
}  // namespace gesterr::probes::testing
