// gesterr-log on a log of real reports: the demonstration program quits at
// its string overflow on each of the three shipped machines, then a fourth
// report is cut short as a full disk leaves it, and a fifth carries forged
// lines (text of no section, a terminal's escape sequence).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/slurp.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_run.h"

namespace gesterr::test {
namespace {

namespace fs = std::filesystem;

// All the tests read the one folder that SetUpTestSuite fills. A test that needs another file
// writes it there under a name of its own and leaves ERREUR.LOG as it stands.
class LogToolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder("log_tool_");
        fs::copy(GESTERR_BINARY_DIR "/demo", *folder / "demo", fs::copy_options::recursive);
        // A log that came along with the copy would shift the report numbers the tests count on. A
        // missing file is no error for fs::remove.
        fs::remove(*folder / "demo" / "ERREUR.LOG");
        for (const char* machine : {"xt", "at", "486"}) {
            std::string profile = std::string(GESTERR_SOURCE_DIR "/data/machines/") + machine + ".profile";
            // sh takes the first argument after the script as $0, so the profile's path reaches
            // the variable without being quoted into the script text.
            run_tool({"/bin/sh", "-c", "MORVANE_KEYS='Q{WAIT}{ENTER}' MORVANE_MACHINE=\"$0\" exec ./demo", profile},
                     *folder / "demo");
        }
        std::string log = slurp(*folder / "demo" / "ERREUR.LOG");
        // Dates of their own, so that --since has something to choose from.
        const char* dates[] = {"01/02/91", "15/06/95", "31/12/99"};
        // "Date    : " has 10 characters, so `at` lands on the first digit of the date. Eight
        // characters replace eight, so nothing moves, and the next search, starting from there,
        // finds the next report's date.
        std::size_t at = 0;
        for (const char* d : dates) {
            at = log.find("Date    : ", at) + 10;
            log.replace(at, 8, d);
        }
        // Taken after the dates are set and before any damage is added: the three complete reports
        // alone.
        whole = log;
        const std::string trailer = " Fin du rapport *\r\n";
        // find gives the start of the trailer; adding its size keeps the trailer and its line end.
        // Reports 4 and 5 are both made from this copy, hence their date 01/02/91.
        std::string first = log.substr(0, log.find(trailer) + trailer.size());
        // A report that a full disk cut short, in the middle of a line
        // (the log is code page 437: 82h is "é").
        std::string cut = first.substr(0, first.find("  + Appel\x82 depuis") + 9);
        // One with lines no report writes.
        std::string forged = first;
        // The first line has no label at all; the second starts like a labelled one but holds the
        // byte 1Bh. The trailer is kept, so the report still lists as whole.
        forged.insert(forged.find("  + Op\x82ration fautive"), "Ceci n'est pas une ligne du rapport\r\n  + Appel\x1b[2J\r\n");
        // The line end after the cut text closes its broken line, so that the fifth report starts
        // on a line of its own.
        all = log + "\r\n" + cut + "\r\n" + forged;
        std::ofstream(*folder / "ERREUR.LOG", std::ios::binary) << all;
    }
    static void TearDownTestSuite() { delete folder; }

    ToolRun log_tool(std::vector<std::string> args) {
        args.insert(args.begin(), kLogTool);
        // Run inside the folder, a command that names no file reads the ERREUR.LOG there.
        return run_tool(args, folder->path());
    }

    static TempFolder* folder;
    static std::string whole, all;
};

TempFolder* LogToolTest::folder = nullptr;
std::string LogToolTest::whole, LogToolTest::all;

TEST_F(LogToolTest, ListGivesOneLinePerReportAndTellsTheCutAndTheForged) {
    auto r = log_tool({"list"});
    EXPECT_EQ(r.code, 1);
    // Each report holds the time of day of its own run: the time column of
    // every line is set aside.
    std::string listed = r.out;
    // The number takes columns 0 to 3, the date 6 to 15 and the time 17 to 24, so a line needs 25
    // characters to be masked. The mask is as long as the time, which keeps the later positions
    // right.
    for (std::size_t line = 0; line + 25 <= listed.size();) {
        listed.replace(line + 17, 8, "hh:mm:ss");
        const std::size_t end = listed.find('\n', line);
        if (end == std::string::npos) break;
        line = end + 1;
    }
    EXPECT_EQ(listed,
              "   1  1991-02-01 hh:mm:ss  whole  demo        BASE/1233     Dépassement de chaîne (String overflow)\n"
              "   2  1995-06-15 hh:mm:ss  whole  demo        BASE/1233     Dépassement de chaîne (String overflow)\n"
              "   3  1999-12-31 hh:mm:ss  whole  demo        BASE/1233     Dépassement de chaîne (String overflow)\n"
              "   4  1991-02-01 hh:mm:ss  cut    ?           BASE/1233     Dépassement de chaîne (String overflow)\n"
              "   5  1991-02-01 hh:mm:ss  whole  demo        BASE/1233     Dépassement de chaîne (String overflow)\n");
    EXPECT_NE(r.err.find("ERREUR.LOG: report 4, line "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(": cut: the next report starts before this one's trailer\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("report 5, line "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(": a line not of the form of its section: \"Ceci n'est pas une ligne du rapport\"\n"),
              std::string::npos)
        << r.err;
    // Byte 1Bh is shown as its code page 437 glyph, the arrow, so the message itself cannot drive
    // the terminal.
    EXPECT_NE(r.err.find(": control bytes in a line: \"  + Appel←[2J\"\n"), std::string::npos) << r.err;
}

TEST_F(LogToolTest, WholeReportsListWithoutAWord) {
    std::ofstream(folder->path() / "SAIN.LOG", std::ios::binary) << whole;
    // The --since date is included: report 2 is of that very day. The reports keep their numbers
    // in the file, 2 and 3, though the first is left out.
    auto r = log_tool({"list", "SAIN.LOG", "--since", "1995-06-15"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, 17), "   2  1995-06-15 ");
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1, 17), "   3  1999-12-31 ");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
}

// The JSON read back by Python's json module.
TEST_F(LogToolTest, JsonGivesEachSectionItsLabelledLines) {
    // Each print gives one line of the text expected below. Text that is not valid JSON makes
    // json.load raise, which shows as a non-zero exit code.
    const std::string script =
        "import json, sys\n"
        "d = json.load(sys.stdin)\n"
        "print(len(d), [r['whole'] for r in d], [r['date'] for r in d])\n"
        "print([r['Système et équipement'][\"Type d'ordinateur\"] for r in d[:3]])\n"
        "print([r['Système et équipement']['Type de carte vidéo'] for r in d[:3]])\n"
        "o = d[0]['Objet de l\\'erreur']\n"
        "print(o['Sous-système de l\\'erreur > Code d\\'erreur'], o['Opération fautive'])\n"
        "print(d[0]['Pile des fonctions appelantes']['Appelé depuis'])\n"
        "print(len(d[0]['Ecran courant']['lines']), len(d[3]['notes']), len(d[4]['notes']))\n"
        "print(d[2]['Système et équipement']['Nbre de lecteur de disquette > Type de Lecteur'])\n";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // Python opens it.
    std::ofstream(folder->path() / "read.py") << script;
    auto json = log_tool({"json", "all"});
    EXPECT_EQ(json.code, 1);
    std::ofstream(folder->path() / "all.json") << json.out;
    // The shell is here only for the redirection of the input.
    auto r = run_tool({"/bin/sh", "-c", "exec /usr/bin/python3 read.py < all.json"}, folder->path());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "5 [True, True, True, False, True] ['1991-02-01', '1995-06-15', '1999-12-31', '1991-02-01', '1991-02-01']\n"
              "['PC/XT', 'PC/AT', 'PC/AT']\n"
              "['CGA', 'EGA', 'VGA']\n"
              "1233 SPACE\n"
              "DEMO (ligne 31)\n"
              "25 1 2\n"
              "[\"A: 3.5'' - 1.44 MO\", \"B: 5.25'' - 1.2 MO\"]\n");
    auto one = log_tool({"json", "2"});
    // The damage in reports 4 and 5 does not count against report 2: the exit code follows the
    // reports asked for.
    EXPECT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(one.out.substr(0, 20), "{\n    \"number\": 2,\n ");
}

TEST_F(LogToolTest, ShowGivesOneReportForTheTerminal) {
    auto last = log_tool({"show"});
    EXPECT_EQ(last.code, 1);  // the last report is the forged one
    EXPECT_EQ(last.out.find('\x1b'), std::string::npos);
    EXPECT_NE(last.out.find("  + Appel←[2J\n"), std::string::npos);
    auto second = log_tool({"show", "2"});
    EXPECT_EQ(second.code, 0) << second.err;
    // rfind from position 0 can match only at the start, so this tests how the output begins.
    EXPECT_EQ(second.out.rfind("* * * * *", 0), 0u);
    EXPECT_NE(second.out.find("\nDate    : 15/06/95 à "), std::string::npos);
    EXPECT_EQ(second.out.substr(second.out.size() - 20), "** Fin du rapport *\n");
    EXPECT_EQ(second.out.find('\r'), std::string::npos);
    auto absent = log_tool({"show", "9"});
    EXPECT_EQ(absent.code, 1);
    EXPECT_EQ(absent.err, "gesterr-log: ERREUR.LOG: no report 9 (it holds 5)\n");
}

TEST_F(LogToolTest, AFileOfOtherTextHoldsNoReport) {
    std::ofstream(folder->path() / "AUTRE.TXT") << "Bonjour\nceci n'est pas un rapport\n";
    auto r = log_tool({"list", "AUTRE.TXT"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "AUTRE.TXT: lines 1 to 2: 2 lines of text outside any report\nAUTRE.TXT: holds no report\n");
}

TEST_F(LogToolTest, ExitCodesAndUsage) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* err;
    };
    // Code 2 is for a command line that cannot be obeyed, code 1 for a file that cannot be read.
    // 1991-02-30 has the right form but is no day of the calendar.
    const Case cases[] = {
        {{}, 2, "gesterr-log: no command\n"},
        {{"lire"}, 2, "gesterr-log: unknown command lire\n"},
        {{"list", "--since", "1991-02-30"}, 2, "gesterr-log: --since takes a date YYYY-MM-DD\n"},
        {{"show", "0"}, 2, "gesterr-log: reports are numbered from 1\n"},
        {{"list", "ABSENT.LOG"}, 1, "gesterr-log: ABSENT.LOG: cannot be read\n"},
    };
    for (const auto& c : cases) {
        auto r = log_tool(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        // Only the first line is compared. With no line end in the errors, npos + 1 wraps to 0 and
        // the empty text fails the comparison.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err);
    }
    EXPECT_EQ(log_tool({"--help"}).code, 0);
}

}  // namespace
}  // namespace gesterr::test
