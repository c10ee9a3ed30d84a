/*
 * Checks what the program section and the memory section of a report write, either as the whole
 * list of lines or line by line at known places. A test hands start() a machine profile as text,
 * changes the DOS or screen state where the case needs it, calls the section on report_ and
 * compares written() with lines in code page 437. Nine lines stand before the handle count and
 * nine from it on when no separate free-space line is needed, and many indexes below rest on that
 * layout. A line added to or taken from a section therefore shifts the indexes of several tests.
 */
#include <regex>

#include "platform/dos/dos.h"
#include "platform/rt/cp437.h"
#include "report/sections.h"
#include "tests/report/section_lines.h"

namespace gesterr::report::testing {
namespace {

using Lines = std::vector<std::string>;
using ProgramSection = SectionLines;
using MemorySection = SectionLines;

// C: stands on /proc, whose file system has no free space, so that the
// current drive's free figure is fixed at 0; D: is the host root, with room.
const std::string kDrives = "[dos]\nfiles = 20\ndrive.C = \"/proc\"\ndrive.D = \"/\"\n";
// The values that from_handles() expects: status 90h is written as "Prête" and 28h as "Plus de
// papier", one for each of the two printers. A change to the printers or the mouse here needs the
// same change there.
const std::string kMachine = kDrives +
                             "[services]\nint11.printers = 2\nint17.status1 = 90h\nint17.status2 = 28h\n"
                             "int33.mouse = yes\n[runtime]\nnetname = \"POSTE-12\"\n";

// The lines of kMachine from the handle count on, with A the last key.
Lines from_handles() {
    // The figures 15 and 19 hold for files = 20 with the report's own file open. The empty line
    // closes the section, which is why tests look for the key line at size() - 2.
    return {
        "  + Nombre d'handles",
        "     -> libres                  : 15",
        "     -> maximum                 : 19",
        "  + Statut imprimante",
        "     -> LPT1                    : Prête"_cp,
        "     -> LPT2                    : Plus de papier",
        "  + Souris présente             ? Oui"_cp,
        "  + Dernière touche pressée     : 'A' (code touche 65)"_cp,
        "",
    };
}

// The free-space line of a drive with room: digit groups without leading
// zero, or the three groups of asterisks.
const std::regex kRoom("     -> Espace disque disponible: ([1-9][0-9]{0,2}( [0-9]{3})*|\\*\\*\\* \\*\\*\\* \\*\\*\\*) octets");

TEST_F(ProgramSection, TheLinesInTheirOrder) {
    start(kMachine);
    // Moves off the root, so that the current directory's line shows a full path and not just the
    // drive. Drive C: is /proc, so the folder named here must exist there.
    ASSERT_EQ(dos::change_directory("C:\\sys\\kernel"), 0);
    // The 12, 40 and 65 come back unchanged as line, column and key code. Program and current
    // directory are both on C:, so a single free-space line is expected.
    program_section(report_, "C:\\APP\\DEMO.EXE", {Value(), 12, 40, 65});
    Lines expected = {
        std::string(25, '-') + " Environnement du programme " + std::string(25, '-'),
        "",
        "  + Station de travail          : POSTE-12",
        "  + Rép. et nom du programme    : C:\\APP\\DEMO.EXE"_cp,
        "  + Répertoire courant          : C:\\sys\\kernel"_cp,
        "     -> Espace disque disponible: 0 octets",
        "  + Ecran couleur               ? Oui",
        "  + Mode Vidéo                  : 25 x 80 (lignes x colonnes) "_cp,
        "  + Position du curseur         : Ligne 12 - Colonne 40",
    };
    const Lines handles = from_handles();
    expected.insert(expected.end(), handles.begin(), handles.end());
    // Compares the complete list, so a surplus, missing or displaced line fails as well as a wrong
    // text.
    EXPECT_EQ(written(), expected);
}

TEST_F(ProgramSection, AFreeSpaceLineUnderTheProgramOnlyWhenItsDriveIsNotCurrent) {
    struct Case {
        const char* program;
        bool own_line;
    };
    // C: is current in each case. Only D: calls for a line of its own; an empty path or a bare
    // file name has no drive to report on.
    const Case cases[] = {
        {"C:\\APP\\DEMO.EXE", false},
        {"D:\\APP\\DEMO.EXE", true},
        {"", false},
        {"DEMO.EXE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        start(kMachine);
        program_section(report_, c.program, {Value(), 0, 0, 0});
        Lines lines = written();
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[3], "  + Rép. et nom du programme    : "_cp + c.program);
        if (c.own_line) {
            EXPECT_TRUE(std::regex_match(lines[4], kRoom)) << lines[4];
            // Takes the extra line out once it is checked, so that the current directory is at
            // index 4 and its free space at index 5 in every case.
            lines.erase(lines.begin() + 4);
        }
        EXPECT_EQ(lines[4], "  + Répertoire courant          : C:\\"_cp);
        EXPECT_EQ(lines[5], "     -> Espace disque disponible: 0 octets");
    }
}

TEST_F(ProgramSection, TheCurrentDriveWithRoom) {
    // The text of kDrives ends inside its [dos] part, so a key appended directly belongs to [dos].
    // A new part put between them would take the key away from it.
    start(kDrives + "current = D\n");
    program_section(report_, "C:\\DEMO.EXE", {Value(), 0, 0, 0});
    const Lines lines = written();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[4], "     -> Espace disque disponible: 0 octets") << "C:, the program's drive";
    // Compares only up to the drive's root: 37 bytes, with é counting as one in code page 437.
    EXPECT_EQ(lines[5].substr(0, 37), "  + Répertoire courant          : D:\\"_cp);
    EXPECT_TRUE(std::regex_match(lines[6], kRoom)) << lines[6];
}

TEST_F(ProgramSection, TheLastKeyAsCharacterAndCode) {
    struct Case {
        int key;
        std::string shown;
    };
    // Codes 32 to 255 show the character between quotes and then the code; 31 and 256, just
    // outside, show the code alone, as does a negative one. Key 0 leaves the line without a value.
    // The characters above 127 are given as raw bytes, so c.shown is not converted.
    const Case cases[] = {
        {65, "'A' (code touche 65)"},
        {32, "' ' (code touche 32)"},
        {130, "'\x82' (code touche 130)"},
        {255, "'\xFF' (code touche 255)"},
        {31, " (code touche 31)"},
        {13, " (code touche 13)"},
        {256, " (code touche 256)"},
        {-9, " (code touche -9)"},
        {0, ""},
    };
    for (const auto& c : cases) {
        start(kMachine);
        program_section(report_, "C:\\DEMO.EXE", {Value(), 0, 0, c.key});
        const Lines lines = written();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "  + Dernière touche pressée     : "_cp + c.shown) << c.key;
    }
}

TEST_F(ProgramSection, OneStatusLineForEachParallelPort) {
    struct Case {
        const char* ports;
        Lines lines;
    };
    const Case cases[] = {
        {"int11.printers = 0", {}},
        {"int11.printers = 1\nint17.status1 = 30h", {"     -> LPT1                    : Non disponible"}},
        {"int11.printers = 3\nint17.status1 = C8h\nint17.status2 = 90h\nint17.status3 = 28h",
         {"     -> LPT1                    : Abscente", "     -> LPT2                    : Prête"_cp,
          "     -> LPT3                    : Plus de papier"}},
    };
    for (const auto& c : cases) {
        start(kDrives + "[services]\n" + c.ports);
        program_section(report_, "C:\\DEMO.EXE", {Value(), 0, 0, 0});
        const Lines lines = written();
        const auto heading = std::find(lines.begin(), lines.end(), "  + Statut imprimante");
        const auto mouse = std::find(lines.begin(), lines.end(), "  + Souris présente             ? Non"_cp);
        // Both marks must be found before the range between them is built, since heading + 1 past
        // the end would be undefined. The mouse line reads "Non" because this profile sets no
        // mouse.
        ASSERT_TRUE(heading != lines.end() && mouse != lines.end()) << c.ports;
        // With no printers the two marks are neighbours, so the range is empty and equals the
        // empty list.
        EXPECT_EQ(Lines(heading + 1, mouse), c.lines) << c.ports;
    }
}

TEST_F(ProgramSection, TheScreenAsItIsLaidOut) {
    struct Case {
        int rows, cols;
        bool colour;
        std::string colour_line, mode_line;
    };
    const Case cases[] = {
        {25, 80, false, "  + Ecran couleur               ? Non", "  + Mode Vidéo                  : 25 x 80 (lignes x colonnes) "_cp},
        {43, 132, true, "  + Ecran couleur               ? Oui", "  + Mode Vidéo                  : 43 x 132 (lignes x colonnes) "_cp},
    };
    for (const auto& c : cases) {
        start(kMachine);
        screen::set_geometry(c.rows, c.cols, c.colour);
        // Passes the last row and column counted from 0, so a 43 x 132 screen expects "Ligne 42 -
        // Colonne 131": the section prints the position without adding 1.
        program_section(report_, "C:\\DEMO.EXE", {Value(), c.rows - 1, c.cols - 1, 0});
        const Lines lines = written();
        ASSERT_GE(lines.size(), 9u);
        EXPECT_EQ(lines[6], c.colour_line);
        EXPECT_EQ(lines[7], c.mode_line);
        EXPECT_EQ(lines[8], "  + Position du curseur         : Ligne " + std::to_string(c.rows - 1) + " - Colonne " +
                                std::to_string(c.cols - 1));
    }
}

// A file error set before the section skips its lines up to the handle
// probe, whose closes clear it: the lines from the handle count on are
// written again.
TEST_F(ProgramSection, TheHandleProbeEndsAFileError) {
    start(kMachine);
    dos::set_last_error(29);
    program_section(report_, "C:\\DEMO.EXE", {Value(), 12, 40, 65});
    // The first failure keeps 29 although the probe has cleared the file error by then, so the
    // nine lost lines can still be told of.
    EXPECT_EQ(report_.first_failure, 29);
    EXPECT_EQ(written(), from_handles());
}

// A handle probe that gets no handle leaves its refused open in FERROR; the
// section clears it on the report's own handle, so that nothing after it is
// lost. An error of the report's own file pending before the probe stays,
// and the lines after it stay unwritten.
TEST_F(ProgramSection, AProbeWithoutHandleCutsNothing) {
    struct Case {
        const char* what;
        int pending;        // the file error before the section
        std::size_t lines;  // lines written
        int first_failure;
    };
    // Without an earlier error all 18 lines come out. With 29 pending none does, unlike in the
    // test above, because a probe that gets no handle has none to close and so clears nothing.
    const Case cases[] = {
        {"no error before", 0, 18, 0},
        {"a write fault before", 29, 0, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(kMachine);
        dos::set_handle_count(8);  // the report takes 5, these two the rest
        ASSERT_EQ(FCREATE("\\NUL"), 6);
        ASSERT_EQ(FCREATE("\\NUL"), 7);
        report_.first_failure = 0;
        // Set after the two FCREATE calls, so that this is the error the section meets.
        dos::set_last_error(c.pending);
        program_section(report_, "C:\\DEMO.EXE", {Value(), 0, 0, 65});
        EXPECT_EQ(report_.first_failure, c.first_failure);
        const Lines lines = written();
        ASSERT_EQ(lines.size(), c.lines);
        if (c.lines == 0) continue;
        EXPECT_EQ(lines[8], "  + Position du curseur         : Ligne 0 - Colonne 0");
        Lines expected = from_handles();
        // A probe that gets no handle gives these two figures, 1 and -2; the other seven lines are
        // as usual.
        expected[1] = "     -> libres                  : 1";
        expected[2] = "     -> maximum                 : -2";
        EXPECT_EQ(Lines(lines.begin() + 9, lines.end()), expected);
        FCLOSE(6);
        FCLOSE(7);
    }
}

// The workstation's name from the machine profile: CR and 1Ah in it are
// written as their codes, and the line stays one line.
TEST_F(ProgramSection, TheWorkstationNameForgesNoLine) {
    start(kDrives + "[runtime]\nnetname = \"A\r\x1A\rB\"\n");
    program_section(report_, "C:\\DEMO.EXE", {Value(), 0, 0, 0});
    const Lines lines = written();
    ASSERT_GE(lines.size(), 3u);
    // Each of the three control bytes becomes four visible characters, and the program's line
    // still follows at index 3.
    EXPECT_EQ(lines[2], "  + Station de travail          : A\\x0D\\x1A\\x0DB");
    EXPECT_EQ(lines[3], "  + Rép. et nom du programme    : C:\\DEMO.EXE"_cp);
}

TEST_F(MemorySection, TheLinesInTheirOrder) {
    // Every figure differs, so a value written on the wrong line is noticed. The largest block of
    // 48 also gives the fragmentation: (64 - 48) / 64 is 25 %.
    start("[services]\nint12.kb = 512\nint15.kb = 15360\nint67.name = \"EMMXXXX0\"\n"
          "[runtime]\nmemory.0 = 250\nmemory.1 = 48\nmemory.2 = 280\nmemory.101 = 61\n"
          "memory.104 = 4096\nmemory.105 = 2048\n");
    memory_section(report_);
    EXPECT_EQ(written(), (Lines{
                             std::string(34, '-') + " Mémoire "_cp + std::string(34, '-'),
                             "",
                             "  + Mémoire conventionnelle     : 512 Ko"_cp,
                             "  + Mémoire étendue             : 15360 Ko"_cp,
                             "  + Mémoire libre               : 250 Ko"_cp,
                             "  + Plus grand bloc             : 48 Ko",
                             "  + Mémoire RUN                 : 280 Ko"_cp,
                             "  + Mémoire utilisée par le tas : 61 Ko"_cp,
                             "  + Mémoire virtuelle libre     : 4096 Ko"_cp,
                             "  + Mémoire EMS non allouée     : 2048 Ko"_cp,
                             "     -> Etat mémoire EMS        : Gestionnaire Activé"_cp,
                             "  + Fragmentation mémoire       : 25 %"_cp,
                             "",
                         }));
}

TEST_F(MemorySection, FragmentationOfTheLargestBlockAgainst64Kb) {
    struct Case {
        int largest;
        const char* percent;
    };
    // The share of 64 Kb that the largest block leaves is cut to a whole number, not rounded: 63
    // gives 1.56 and shows 1, 60 gives 6.25 and shows 6, 1 gives 98.4 and shows 98. Blocks of 64
    // and 0 are the two ends, 0 % and 100 %.
    for (const auto& c : {Case{48, "25"}, Case{64, "0"}, Case{0, "100"}, Case{60, "6"}, Case{1, "98"}, Case{63, "1"}}) {
        start("[runtime]\nmemory.1 = " + std::to_string(c.largest));
        memory_section(report_);
        const Lines lines = written();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "  + Fragmentation mémoire       : "_cp + c.percent + " %") << c.largest;
    }
}

}  // namespace
}  // namespace gesterr::report::testing
