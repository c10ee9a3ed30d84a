// Every probe under each shipped machine profile gives what that machine is.

#include "platform/pc/facts.h"
#include "platform/pc/memory.h"
#include "platform/rt/cp437.h"
#include "probes/drives.h"
#include "probes/machine.h"
#include "probes/memory.h"
#include "tests/probes/machine_state.h"
#include "tests/support/slurp.h"

namespace gesterr::probes::testing {
namespace {

// One expected result per machine. Composite answers such as equipment, video mode and file
// handles are held as the text show() makes of them, so one string comparison covers the elements
// and their order.
struct Machine {
    const char* file;
    const char* type;
    const char* maker;
    const char* bios_date;
    const char* equipment;
    const char* video;
    bool mouse;
    const char* dos;
    bool share;
    double conventional, extended, ems;
    const char* handles;
    std::vector<std::string> diskettes;
    std::vector<std::pair<bool, std::string>> printers;
};

// The third number of the equipment text must equal the length of the printer list, since the test
// asserts it before it queries the ports: {2, 2, 2, 1, 1} goes with two printers, {2, 1, 0, 0, 1}
// with an empty list.
const Machine machines[] = {
    {"xt.profile", "PC/XT", "IBM ou compatible PC", "11/08/82", "{2, 1, 0, 0, 1}", "{\"CGA\", 3, 0, 4096}", false,
     "3.30", false, 640, 0, 0, "{15, 19}", {"A: 5.25'' - 360 KO", "B: 5.25'' - 360 KO"}, {}},
    {"at.profile", "PC/AT", "IBM ou compatible PC", "11/15/85", "{1, 1, 1, 0, 1}", "{\"EGA\", 3, 0, 4096}", false,
     "3.30", false, 640, 384, 0, "{25, 29}", {"A: 5.25'' - 1.2 MO"}, {{true, "Prête"_cp}}},
    {"486.profile", "PC/AT", "IBM ou compatible PC", "06/22/93", "{2, 2, 2, 1, 1}", "{\"VGA\", 3, 0, 4096}", true,
     "6.22", true, 640, 7168, 1, "{35, 39}", {"A: 3.5'' - 1.44 MO", "B: 5.25'' - 1.2 MO"},
     {{true, "Prête"_cp}, {false, "Plus de papier"}}},
};

using Profiles = MachineState;

TEST_F(Profiles, EachProbeGivesWhatTheMachineIs) {
    for (const auto& m : machines) {
        SCOPED_TRACE(m.file);
        const std::string path = std::string(GESTERR_SOURCE_DIR) + "/data/machines/" + m.file;
        const std::string text = test::slurp(path);
        // A failed ASSERT leaves the whole test function, not just this pass, so an empty profile
        // also stops the rows after it.
        ASSERT_FALSE(text.empty());
        // The machine comes up from the profile before DOS is started on it, and both steps are
        // repeated per row so that the probes answer for the current row.
        pc::boot_from_text(text, path);
        dos::boot(nullptr);
        EXPECT_EQ(TYPE_PC(), m.type);
        EXPECT_EQ(MARQUE_PC(), m.maker);
        EXPECT_EQ(DATE_BIOS(), m.bios_date);
        EXPECT_EQ(show(BIOS_EQUIP()), m.equipment);
        EXPECT_EQ(show(INFOS_VIDE()), m.video);
        EXPECT_EQ(IS_MOUSE(), m.mouse);
        EXPECT_EQ(OS(), "MS/PC-DOS");
        EXPECT_EQ(DOS_VER(), m.dos);
        EXPECT_EQ(IS_SHARE(), m.share);
        EXPECT_EQ(MEM_CONV(), m.conventional);
        EXPECT_EQ(MEM_EXT(), m.extended);
        EXPECT_EQ(EMS(), m.ems);
        EXPECT_EQ(show(COUNT_HDLE()), m.handles);
        EXPECT_EQ(CURDRIVE(), "C:");
        // The size of C: depends on the host, so the test checks no more than its sign. Drive
        // numbers count from 1 for A:, hence 3 here and 4 for D:.
        EXPECT_GT(INFO_DRIVE(3).at(1).num(), 0) << "C: is the host root";
        EXPECT_EQ(show(INFO_DRIVE(4)), "{0, 0}") << "no D:";
        Value diskettes = INFO_LECTE();
        std::vector<std::string> listed;
        // Elements of a Value count from 1. Copying them to a vector lets one comparison catch a
        // missing, extra or misplaced drive.
        for (std::size_t i = 1; i <= LEN(diskettes); ++i) listed.push_back(diskettes.at(i).text());
        EXPECT_EQ(listed, m.diskettes);
        // The printers the report asks about: 1 to the parallel-port count.
        ASSERT_EQ(BIOS_EQUIP().at(3).num(), static_cast<double>(m.printers.size()));
        for (std::size_t i = 0; i < m.printers.size(); ++i) {
            // IS_PRINTER answers twice, with the returned flag and with a text stored through this
            // reference. A new reference per port keeps the previous port's text out of the check.
            Value status = Value::reference();
            EXPECT_EQ(IS_PRINTER(static_cast<double>(i + 1), status), m.printers[i].first) << "LPT" << i + 1;
            EXPECT_EQ(status.text(), m.printers[i].second) << "LPT" << i + 1;
        }
        // No profile sets the toggles: they are the host's, as the BIOS
        // data area holds them.
        const int shift = pc::peek(pc::kBiosDataSegment, pc::bda::kShiftState);
        Value toggles = STATUS_KEY();
        // The masks stand in the order of the four elements STATUS_KEY returns: Insert, Caps Lock,
        // Num Lock, Scroll Lock.
        const std::uint8_t bits[] = {pc::shift::kInsert, pc::shift::kCapsLock, pc::shift::kNumLock, pc::shift::kScrollLock};
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(toggles.at(i + 1).logical(), (shift & bits[i]) != 0);
    }
}

}  // namespace
}  // namespace gesterr::probes::testing
