/*
 * Checks the lines that describe the machine and its settings: disk sizes, the state of expanded
 * memory, the fixed drives and the list of SET values. The tests boot a machine from a profile
 * text or from defaults, put fixed figures, labels or settings in place, and compare what the
 * functions return or write. ETAT_EMS and DRIVES hand back their result, while SET_ENV writes to
 * the report, whose content is read back with written(). Booting has to come first, because
 * drives, labels and settings are changed on the running system.
 */
#include "platform/rt/cp437.h"
#include "report/machine_lines.h"
#include "tests/report/section_lines.h"

namespace gesterr::report::testing {
namespace {

using MachineLines = SectionLines;
using Lines = std::vector<std::string>;

// Nine digits are the most that fit, so 999999999 is the last size shown and 1e9 the first
// replaced by stars. Groups that are not needed disappear with their spaces: 512 is "512", while
// 1474560 is "1 474 560".
TEST(DiskSize, NineDigitPositionsInThreeGroups) {
    struct Case {
        double bytes;
        const char* shown;
    };
    const Case cases[] = {
        {0, "0"},
        {512, "512"},
        {999, "999"},
        {1000, "1 000"},
        {1048576, "1 048 576"},
        {1474560, "1 474 560"},
        {40960000, "40 960 000"},
        {999999999, "999 999 999"},
        {1e9, "*** *** ***"},
        {2147450880, "*** *** ***"},
        {12345678901, "*** *** ***"},
    };
    for (const auto& c : cases) EXPECT_EQ(disk_size(c.bytes), c.shown) << c.bytes;
}

// The name must match exactly, case included: "emmxxxx0" counts as no manager, the same as an
// empty name.
TEST_F(MachineLines, EtatEmsNamesTheManagerFoundAtTheInt67Vector) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"EMMXXXX0", "Gestionnaire Activé"_cp},
        {"$MMXXXX0", "Mémoire indisponible (mode NOVCPI)"_cp},
        {"EMMQXXX0", "Mémoire indisponible (mode NOEMS)"_cp},
        {"emmxxxx0", "Gestionnaire non activé"_cp},
        {"", "Gestionnaire non activé"_cp},
    };
    for (const auto& c : cases) {
        // A profile of one entry is enough, and booting again per case replaces the name the
        // previous case had set.
        boot(std::string("[services]\nint67.name = \"") + c.name + "\"");
        EXPECT_EQ(ETAT_EMS(), c.text) << c.name;
    }
}

// Fixed disk figures for C:, D: and F:, the last two mapped to folders of
// their own; E: has no size.
class HardDisks : public SectionLines {
protected:
    void SetUp() override {
        SectionLines::SetUp();
        start();
        ASSERT_TRUE(dos::map_drive('D', d_.path().string()));
        ASSERT_TRUE(dos::map_drive('F', f_.path().string()));
        // The keys are drive numbers, 3 for C:, 4 for D: and 6 for F:; 5 is absent, which leaves
        // E: without a size. The four values are sectors per cluster, free clusters, bytes per
        // sector and total clusters. For C: the total is 4 * 512 * 20000 = 40 960 000 and the free
        // space 4 * 512 * 10000 = 20 480 000.
        fix_disk_figures({
            {3, {4, 10000, 512, 20000}},  // 40 960 000 bytes, 20 480 000 free
            {4, {64, 1, 512, 65535}},     // 2 147 450 880 bytes, 32 768 free
            {6, {1, 0, 512, 1000}},       // 512 000 bytes, none free
        });
    }

private:
    // Members of the fixture, so that the folders behind D: and F: last for the whole test.
    test::TempFolder d_, f_;
};

TEST_F(HardDisks, FourLinesForEachDriveThatHasASize) {
    dos::set_volume_label('C', "MYDISKLABEL");
    // The dot is dropped when the label is shown, giving "V12". F: is left without a label on
    // purpose and shows "Aucun".
    dos::set_volume_label('D', "V1.2");
    const Lines c = {
        "     + Unité de Disque          : C:"_cp,
        "          -> Label du volume    : MYDISKLABEL",
        "          -> Espace total       : 40 960 000 octets",
        "          -> Espace libre       : 20 480 000 octets",
    };
    const Lines d = {
        "     + Unité de Disque          : D:"_cp,
        "          -> Label du volume    : V12",
        "          -> Espace total       : *** *** *** octets",
        "          -> Espace libre       : 32 768 octets",
    };
    const Lines f = {
        "     + Unité de Disque          : F:"_cp,
        "          -> Label du volume    : Aucun",
        "          -> Espace total       : 512 000 octets",
        "          -> Espace libre       : 0 octets",
    };
    struct Case {
        double hard_disks;
        Lines lines;
    };
    // The argument counts drive letters from C:, not drives that have a size. With 3 the range is
    // C: to E: and gives the same lines as 2; it takes 4 to reach F:.
    const Case cases[] = {
        {0, {}},
        {1, c},
        {2, joined({c, d})},
        {3, joined({c, d})},      // E: has no size
        {4, joined({c, d, f})},
    };
    for (const auto& k : cases) EXPECT_EQ(DRIVES(k.hard_disks), k.lines) << k.hard_disks;
}

TEST_F(HardDisks, ADriveWithoutSizeIsLeftOutEvenFirst) {
    // C: keeps its letter but loses its size. The count of 2 still covers C: and D:, so D: alone
    // is listed and the range is not stretched to make up for the missing drive.
    figures_.erase(3);
    dos::set_volume_label('D', "DATA");
    EXPECT_EQ(DRIVES(2), (Lines{"     + Unité de Disque          : D:"_cp,
                                "          -> Label du volume    : DATA",
                                "          -> Espace total       : *** *** *** octets",
                                "          -> Espace libre       : 32 768 octets"}));
}

// The settings lines at the run time's start-up defaults.
Lines default_settings() {
    // The accented word is converted to code page 437 once and joined to plain ASCII, so the lines
    // match the bytes of the report.
    const std::string number = "Numérique"_cp;
    return {
        "  + _SET_EXACT                    : Logique (Non)",
        "  + _SET_FIXED                    : Logique (Non)",
        "  + _SET_DECIMALS                 : " + number + " (2)",
        "  + _SET_DATEFORMAT               : Car. (8) 'mm/dd/yy'",
        "  + _SET_EPOCH                    : " + number + " (1900)",
        "  + _SET_PATH                     : Car. (0) ''",
        "  + _SET_DEFAULT                  : Car. (0) ''",
        "  + _SET_EXCLUSIVE                : Logique (Oui)",
        "  + _SET_SOFTSEEK                 : Logique (Non)",
        "  + _SET_UNIQUE                   : Logique (Non)",
        "  + _SET_DELETED                  : Logique (Non)",
        "  + _SET_CANCEL                   : Logique (Oui)",
        "  + _SET_DEBUG                    : Logique (Non)",
        "  + _SET_TYPEAHEAD                : " + number + " (50)",
        "  + _SET_COLOR                    : Car. (15) 'W/N,N/W,N,N,N/W'",
        "  + _SET_CURSOR                   : " + number + " (1)",
        "  + _SET_CONSOLE                  : Logique (Oui)",
        "  + _SET_ALTERNATE                : Logique (Non)",
        "  + _SET_ALTFILE                  : Car. (0) ''",
        "  + _SET_DEVICE                   : Car. (6) 'SCREEN'",
        "  + _SET_EXTRA                    : Logique (Non)",
        "  + _SET_EXTRAFILE                : Car. (0) ''",
        "  + _SET_PRINTER                  : Logique (Non)",
        "  + _SET_PRINTFILE                : Car. (0) ''",
        "  + _SET_MARGIN                   : " + number + " (0)",
        "  + _SET_BELL                     : Logique (Non)",
        "  + _SET_CONFIRM                  : Logique (Non)",
        "  + _SET_ESCAPE                   : Logique (Oui)",
        "  + _SET_INSERT                   : Logique (Non)",
        "  + _SET_EXIT                     : Logique (Non)",
        "  + _SET_INTENSITY                : Logique (Oui)",
        "  + _SET_SCOREBOARD               : Logique (Oui)",
        "  + _SET_DELIMITERS               : Logique (Non)",
        "  + _SET_DELIMCHARS               : Car. (2) '::'",
        "  + _SET_WRAP                     : Logique (Non)",
        "  + _SET_MESSAGE                  : " + number + " (0)",
        "  + _SET_MCENTER                  : Logique (Non)",
    };
}

TEST_F(MachineLines, SetEnvWritesTheThirtySevenSettingsInOrder) {
    start();
    SET_ENV(report_);
    const Lines lines = written();
    EXPECT_EQ(lines, default_settings());
    // The search gives a position counted from 0: the colon is at 34, a space at 35, and the value
    // at 36, the 37th character.
    for (const std::string& line : lines) EXPECT_EQ(line.find(": "), 34u) << "the value starts at character 37";
}

TEST_F(MachineLines, SetEnvShowsEachSettingAsItStands) {
    start();
    SET(_SET_DATEFORMAT, "dd/mm/yyyy");
    // The path is 42 characters long, 19 + 20 + 3, which is over the limit of 30 for a text. The
    // line shows the full length but just the first 27 characters and three dots.
    SET(_SET_PATH, "C:\\DONNEES\\CLIENTS;C:\\DONNEES\\ARCHIVES;D:\\");
    SET(_SET_DEFAULT, "D:\\");
    SET(_SET_EXACT, true);
    SET(_SET_DECIMALS, 4);
    SET(_SET_MESSAGE, 24);
    SET_ENV(report_);
    // Starting from the defaults and replacing six lines also proves that the other settings are
    // untouched. Setting numbers count from 1, hence the - 1 for the index.
    Lines expected = default_settings();
    expected[_SET_EXACT - 1] = "  + _SET_EXACT                    : Logique (Oui)";
    expected[_SET_DECIMALS - 1] = "  + _SET_DECIMALS                 : Numérique (4)"_cp;
    expected[_SET_DATEFORMAT - 1] = "  + _SET_DATEFORMAT               : Car. (10) 'dd/mm/yyyy'";
    expected[_SET_PATH - 1] = "  + _SET_PATH                     : Car. (42) 'C:\\DONNEES\\CLIENTS;C:\\DONNE...'";
    expected[_SET_DEFAULT - 1] = "  + _SET_DEFAULT                  : Car. (3) 'D:\\'";
    expected[_SET_MESSAGE - 1] = "  + _SET_MESSAGE                  : Numérique (24)"_cp;
    EXPECT_EQ(written(), expected);
}

TEST_F(MachineLines, SetEnvWritesNothingOnceTheFileErrorIsSet) {
    start();
    // The error is in place before the first write. SET_ENV must record it in first_failure and
    // leave the file empty, rather than write lines after a failure.
    dos::set_last_error(5);
    SET_ENV(report_);
    EXPECT_EQ(report_.first_failure, 5);
    EXPECT_EQ(written(), Lines{});
}

}  // namespace
}  // namespace gesterr::report::testing
