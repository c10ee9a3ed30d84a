/*
 * Checks the parser that turns the text of a machine profile into a Profile, or stops with a
 * StartupError. One table pairs faulty texts with the exact message expected, another pairs
 * accepted texts with a condition on the resulting Profile, and a last test parses a full example.
 * The texts are passed directly and the second argument of parse_profile serves as the name shown
 * in messages, so no profile file is needed. Folders named for drives are looked up on the host,
 * however, so the tests use ones that exist there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/pc/profile.h"
#include "platform/rt/config.h"
#include "platform/rt/cp437.h"

namespace gesterr::pc {
namespace {

// A faulty text and the whole message it must give. The comparison is exact, so changing the
// wording of an error in the parser means changing its row here.
struct BadCase {
    const char* text;
    const char* message;
};

const BadCase bad_cases[] = {
    {"[nope]", "m.ini:1: unknown section [nope]"},
    {"[services", "m.ini:1: unterminated section name"},
    {"# machine\nint12.kb = 1", "m.ini:2: setting outside a section"},
    {"[services]\nint99.x = 1", "m.ini:2: unknown key \"int99.x\" in [services]"},
    {"[dos]\nint12.kb = 512", "m.ini:2: unknown key \"int12.kb\" in [dos]"},
    {"[services]\nint12.kb", "m.ini:2: expected key = value"},
    {"[services]\nint12.kb =", "m.ini:2: one value expected after int12.kb ="},
    {"[services]\nint12.kb = 512 640", "m.ini:2: one value expected after int12.kb ="},
    {"[services]\nint12.kb = 64O", "m.ini:2: \"64O\" is not a number"},
    {"[services]\nint12.kb = 2Gh", "m.ini:2: \"2Gh\" is not a number"},
    {"[services]\nint12.kb = -1", "m.ini:2: \"-1\" is not a number"},
    {"[runtime]\nrows = \"25\"", "m.ini:2: \"25\" is not a number"},
    {"[services]\nint12.kb = 700", "m.ini:2: value 700 out of range 16 to 640"},
    {"[services]\nint15.kb = 10000h", "m.ini:2: value 10000h out of range 0 to 65535"},
    {"[services]\nint12.kb = 999999999999", "m.ini:2: \"999999999999\" is not a number"},
    {"[runtime]\nnetname = \"POSTE", "m.ini:2: unterminated text"},
    {"[runtime]\nnetname = \"A\"\"B\"", "m.ini:2: a blank is expected after a text"},
    {"[runtime]\nnetname = POSTE", "m.ini:2: a text in double quotes is expected"},
    {"[runtime]\nnetname = \"A-NAME-OF-16-CHAR\"", "m.ini:2: text \"A-NAME-OF-16-CHAR\" longer than 15 characters"},
    {"[services]\nint67.name = \"EMMXXXX00\"", "m.ini:2: text \"EMMXXXX00\" longer than 8 characters"},
    {"[services]\nint2f.share = maybe", "m.ini:2: \"maybe\" is not yes or no"},
    {"[services]\nint2f.share = \"yes\"", "m.ini:2: a word is expected, not a text in quotes"},
    {"[services]\nint10.adapter = SVGA", "m.ini:2: \"SVGA\" is not one of the allowed values"},
    {"[services]\nint13.a = 1.44", "m.ini:2: \"1.44\" is not one of the allowed values"},
    {"[services]\nint21.version = six", "m.ini:2: \"six\" is not a version such as 6.22"},
    {"[services]\nint21.version = 6.", "m.ini:2: \"6.\" is not a version such as 6.22"},
    {"[services]\nint21.version = 6.100", "m.ini:2: version 6.100 out of range 0.0 to 99.99"},
    {"[services]\nint12.kb = 512\n\nint12.kb = 640", "m.ini:4: int12.kb given twice (first on line 2)"},
    {"[memory]\nFFFF:0010 = 1", "m.ini:2: address FFFF:0010 lies outside the 1 MiB memory"},
    {"[memory]\nFFFF:000F = 1 2", "m.ini:2: bytes from FFFF:000F run past the 1 MiB memory"},
    {"[memory]\nF000 = 1", "m.ini:2: \"F000\" is not an address such as F000:FFF5"},
    {"[memory]\n10000:0 = 1", "m.ini:2: \"10000:0\" is not an address such as F000:FFF5"},
    {"[memory]\n0040:0010 = 256", "m.ini:2: value 256 out of range 0 to 255"},
    {"[memory]\n0040:0010 =", "m.ini:2: no bytes after ="},
    {"[cmos]\n80h = 1", "m.ini:2: value 80h out of range 0 to 127"},
    {"[cmos]\n7Fh = 1 2", "m.ini:2: bytes from CMOS 7Fh run past register 7Fh"},
    {"[dos]\ncurrent = Q", "m.ini:2: current drive Q: is not mapped"},
    {"[dos]\ncurrent = CD", "m.ini:2: \"CD\" is not a drive letter"},
    {"[dos]\ndrive.C = \"\"", "m.ini:2: current drive C: is not mapped"},
    {"[dos]\ndrive.1 = \"/\"", "m.ini:2: \"1\" is not a drive letter"},
    {"[dos]\ndrive.D = \"srv/data\"", "m.ini:2: \"srv/data\" is not an absolute host path"},
    {"[dos]\ndrive.D = \"/no/such/folder\"", "m.ini:2: \"/no/such/folder\" is not a folder"},
    {"[dos]\ndrive.D = \"/\"\ndrive.d = \"/tmp\"", "m.ini:3: drive.D given twice (first on line 2)"},
    {"[dos]\nlabel.D = \"DONNEES\"", "m.ini:2: drive D: of label.D is not mapped"},
    {"[dos]\nlabel.C = \"MY.DISK\"", "m.ini:2: label \"MY.DISK\" holds a character DOS keeps out of labels"},
    {"[dos]\nlabel.C = \"A*B\"", "m.ini:2: label \"A*B\" holds a character DOS keeps out of labels"},
    {"[dos]\nlabel.C = \"TWELVE_CHARS\"", "m.ini:2: text \"TWELVE_CHARS\" longer than 11 characters"},
    {"[dos]\nlabel.C = \"X\"\ndrive.C = \"\"\ndrive.D = \"/\"\ncurrent = D", "m.ini:2: drive C: of label.C is not mapped"},
    {"[dos]\nspace.C = 512 4 20000", "m.ini:2: 4 values expected after space.C ="},
    {"[dos]\nspace.C = 512 4 30001 30000", "m.ini:2: free clusters 30001 above the total 30000"},
    {"[dos]\nspace.C = 0 4 1 1", "m.ini:2: value 0 out of range 1 to 65535"},
    {"[dos]\nspace.C = 512 4 0 0", "m.ini:2: value 0 out of range 1 to 65535"},
    {"[dos]\nspace.C = 512 4 1 10000h", "m.ini:2: value 10000h out of range 1 to 65535"},
    {"[dos]\nspace.D = 512 4 1 1", "m.ini:2: drive D: of space.D is not mapped"},
    {"[dos]\nspace.C = 512 4 1 1\nspace.c = 512 4 1 1", "m.ini:3: space.C given twice (first on line 2)"},
    {"[dos]\nfiles = 7", "m.ini:2: value 7 out of range 8 to 255"},
    {"[runtime]\nmemory.1 = 65", "m.ini:2: value 65 out of range 0 to 64"},
    {"[runtime]\nmemory.3 = 10", "m.ini:2: unknown key \"memory.3\" in [runtime]"},
    {"[runtime]\ncols = 200", "m.ini:2: value 200 out of range 40 to 132"},
    {"[runtime]\nclock = \"1991-02-30 00:00:00\"",
     "m.ini:2: moment \"1991-02-30 00:00:00\" out of range 1980-01-01 00:00:00 to 2099-12-31 23:59:59"},
    {"[runtime]\nclock = \"1991-03-21\"", "m.ini:2: \"1991-03-21\" is not a moment such as \"1991-03-21 14:05:09\""},
};

TEST(ProfileParsing, BadLinesNameFileLineAndCause) {
    for (const auto& c : bad_cases) {
        SCOPED_TRACE(c.text);
        // Every row must throw. ADD_FAILURE records the row and lets the loop go on, so one run
        // shows all the texts that were wrongly accepted.
        try {
            parse_profile(c.text, "m.ini");
            ADD_FAILURE() << "accepted";
        } catch (const StartupError& e) {
            EXPECT_EQ(e.message, c.message);
        }
    }
}

// An accepted text and what must hold of its Profile. The condition gives a single yes or no, so a
// failure shows the text through SCOPED_TRACE but not which of the joined comparisons was false.
struct GoodCase {
    const char* text;
    std::function<bool(const Profile&)> holds;
};

// Keys do not depend on their order: int10.dcc keeps its 1Ah whether the adapter comes before or
// after it. A # inside quotes belongs to the text. The clock is in seconds since 1970 with no time
// zone applied: 7749 days and 50709 seconds make 669564309. The literal for DONNÉES is split after
// \x90, the É of code page 437, because the E that follows would otherwise be read as another hex
// digit.
const GoodCase good_cases[] = {
    {"", [](const Profile& p) { return p.files == 40 && p.current == 'C' && p.drives.at('C') == "/" && p.rows == 25 && p.cols == 80 && !p.clock && p.ems_name.empty(); }},
    {"[services]\nint12.kb = 280h", [](const Profile& p) { return p.conventional_kb == 640; }},
    {"[services]\nint12.kb = 512 # comment", [](const Profile& p) { return p.conventional_kb == 512; }},
    {"  [services]  # section\n\tint12.kb=256\r", [](const Profile& p) { return p.conventional_kb == 256; }},
    {"[services]\nint10.ega_bl = 0ah", [](const Profile& p) { return p.int10_ega_bl == 10; }},
    {"[services]\nint10.adapter = EGA\nint10.dcc = 1Ah", [](const Profile& p) { return p.int10_dcc == 0x1A && p.int10_display == 4; }},
    {"[services]\nint10.dcc = 1Ah\nint10.adapter = CGA", [](const Profile& p) { return p.int10_dcc == 0x1A && p.int10_ega_bl == 0x10; }},
    {"[services]\nint21.version = 3.30", [](const Profile& p) { return p.dos_major == 3 && p.dos_minor == 30; }},
    {"[services]\nint67.name = \"EMMXXXX0\"\nint67.version = 3.2", [](const Profile& p) { return p.ems_name == "EMMXXXX0" && p.ems_version == 0x32; }},
    // Unallocated expanded memory follows the manager unless the profile says otherwise.
    {"", [](const Profile& p) { return p.memory.at(105) == 0; }},
    {"[services]\nint67.name = \"EMMXXXX0\"", [](const Profile& p) { return p.memory.at(105) == 2048; }},
    {"[services]\nint67.name = \"EMMXXXX0\"\n[runtime]\nmemory.105 = 16", [](const Profile& p) { return p.memory.at(105) == 16; }},
    {"[services]\nint11.printers = 0", [](const Profile& p) { return p.printer_status[0] == 0x30; }},
    {"[services]\nint11.printers = 3\nint17.status3 = 0", [](const Profile& p) { return p.printer_status[1] == 0x90 && p.printer_status[2] == 0; }},
    {"[runtime]\nnetname = \"a#b\" # a comment", [](const Profile& p) { return p.netname == "a#b"; }},
    {"[dos]\nlabel.c = \"DONNÉES\"", [](const Profile& p) { return p.labels.at('C') == "DONN\x90" "ES"; }},
    {"[dos]\nlabel.D = \"DONNEES\"\ndrive.D = \"/\"", [](const Profile& p) { return p.labels.at('D') == "DONNEES"; }},
    {"[dos]\nspace.c = 512 4 20000 30000", [](const Profile& p) { return p.spaces.at('C') == DiskSpace{512, 4, 20000, 30000}; }},
    // A whole equipment word stands for the ports and the coprocessor the silent keys would give.
    {"[services]\nint11.equipment = C001h", [](const Profile& p) {
         // C001h has 3 in bits 14-15 for the printers, 0 in bits 9-11 for the serial ports and bit
         // 1 clear for no coprocessor. Each of the three printers then gets the ready status 90h.
         return p.printers == 3 && p.serial_ports == 0 && !p.fpu && p.printer_status == std::array{0x90, 0x90, 0x90};
     }},
    {"[services]\nint11.equipment = 0E02h\nint11.printers = 2", [](const Profile& p) {
         // The word alone would give no printer, but int11.printers is set as well and wins. Bits
         // 9-11 hold 7, which is brought down to 4 serial ports. The third printer stays absent,
         // with status 30h.
         return p.printers == 2 && p.serial_ports == 4 && p.fpu && p.printer_status[1] == 0x90 && p.printer_status[2] == 0x30;
     }},
    {"[dos]\ndrive.a = \"/\"\ncurrent = a", [](const Profile& p) { return p.current == 'A' && p.drives.at('A') == "/" && p.hard_disks() == 1; }},
    {"[dos]\ndrive.C = \"\"\ndrive.D = \"/\"\ncurrent = D", [](const Profile& p) { return !p.drives.contains('C') && p.hard_disks() == 1; }},
    {"[runtime]\nmemory.0 = 300\nmemory.105 = 0", [](const Profile& p) { return p.memory.at(0) == 300 && p.memory.at(105) == 0 && p.memory.at(1) == 60; }},
    {"[runtime]\nclock = \"1991-03-21 14:05:09\"", [](const Profile& p) { return p.clock == 669564309; }},
    {"[memory]\nFFFF:000E = FCh\nFE00:000E = \"IBM\" 0 1", [](const Profile& p) {
         // Entries keep the order of the text, and their addresses are already physical: FFFF:000E
         // becomes FFFFEh. The length 5 is given because the expected bytes include a zero, where
         // a plain literal would end. Unlike ordinary keys, an address may come twice: the row
         // with 0:0 on two lines keeps both entries.
         return p.memory_bytes.size() == 2 && p.memory_bytes[0].address == 0xFFFFE && p.memory_bytes[1].bytes == std::string("IBM\0\1", 5);
     }},
    {"[memory]\nffff:000f = 1", [](const Profile& p) { return p.memory_bytes[0].address == 0xFFFFF; }},
    {"[cmos]\n7Eh = 1 2\n[cmos]\n10 = 3", [](const Profile& p) { return p.cmos_bytes.size() == 2 && p.cmos_bytes[1].index == 10; }},
    {"[memory]\n0:0 = 1\n0:0 = 2", [](const Profile& p) { return p.memory_bytes.size() == 2; }},
};

// A StartupError is not caught here: it would fail the test and end the loop at that row, leaving
// the rows after it unchecked.
TEST(ProfileParsing, GoodLinesSetTheirFields) {
    for (const auto& c : good_cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(c.holds(parse_profile(c.text, "m.ini")));
    }
}

TEST(ProfileParsing, TheDocumentedExampleParses) {
    // A drive must lead to a folder that exists, so the example takes the temporary folder of the
    // host in place of a fixed path.
    auto folder = std::filesystem::temp_directory_path().string();
    // The raw text is cut in two around `folder`: the first part ends with the opening quote of
    // drive.D and the second begins with the closing one. Inside either part, a closing
    // parenthesis directly followed by a double quote would end the literal, so comments such as
    // MEMORY(0) must not be followed by a quote.
    std::string text = R"([memory]            # bytes laid from an address, in order
FFFF:000E = FCh
FE00:000E = "IBM"
0040:0010 = 61h 44h # a word: low byte first
[cmos]
10h = 42h
[services]
int10.dcc = 1Ah     # AL after INT 10h AX=1A00h (1Ah: function supported)
int10.ega_bl = 03h  # BL after INT 10h AX=1200h BX=0010h
int12.kb = 640
int17.status1 = 90h # AH after INT 17h AH=02h, for LPT1 (status2, status3 likewise)
int21.version = 6.22
int2f.share = yes
int33.mouse = no
int67.name = "EMMXXXX0"  # device name of the expanded-memory driver; "" for none
[dos]
files = 40
current = C
drive.D = ")" + folder + R"("    # host folder behind D:
label.D = "DONNEES"      # its volume label; no line: no label
[runtime]
netname = "POSTE-12"
memory.0 = 250      # MEMORY(0); likewise memory.1 memory.2 memory.101 memory.104 memory.105
rows = 25
cols = 80
clock = "1991-03-21 14:05:09"   # DATE() and TIME() give this moment for the whole run
)";
    Profile p = parse_profile(text, "example");
    EXPECT_EQ(p.drives.at('D'), folder);
    EXPECT_EQ(p.labels.at('D'), "DONNEES");
    EXPECT_EQ(p.netname, "POSTE-12");
    // The example maps only D:, and C: is there by default, which makes two.
    EXPECT_EQ(p.hard_disks(), 2);
    // The single byte 42h given for register 10h, compared as a string of one character.
    EXPECT_EQ(p.cmos_bytes.at(0).bytes, "\x42");
}

}  // namespace
}  // namespace gesterr::pc
