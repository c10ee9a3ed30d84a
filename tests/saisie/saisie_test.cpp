// The data-entry example started with key scripts from a temporary copy of
// its folder: a saved record as the tables and Debian's dbfread then hold it,
// and the missing table of towns with the default action and with Quit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/db/workarea.h"
#include "platform/dos/dos.h"
#include "platform/rt/text.h"
#include "platform/startup.h"
#include "tests/support/run_program.h"
#include "tests/support/run_python.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_folder.h"

namespace gesterr {
namespace {

namespace fs = std::filesystem;

using test::slurp;

class Saisie : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(SAISIE_PROGRAM).parent_path(), dir(), fs::copy_options::recursive);
        fs::create_directories(screens());
    }
    void TearDown() override { reset_for_test(); }

    fs::path dir() const { return root_ / "s"; }
    fs::path screens() const { return root_ / "screens"; }
    // The last screen dump of the run, as text.
    std::string last_screen() const {
        std::string last;
        for (int n = 1;; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "%04d.txt", n);
            if (!fs::exists(screens() / name)) return last;
            last = slurp(screens() / name);
        }
    }
    // The first screen dump that shows the error dialog, "" when none does.
    std::string dialog() const {
        for (int n = 1;; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "%04d.txt", n);
            if (!fs::exists(screens() / name)) return "";
            std::string text = slurp(screens() / name);
            if (text.find("Erreur !") != std::string::npos) return text;
        }
    }
    // Runs the copy in its folder with `keys` and gives its exit code.
    int run(const std::string& keys) {
        last_ = test::run_program((dir() / "saisie").string(),
                                  {"MORVANE_KEYS=" + keys, "MORVANE_SCREENS=" + screens().string()}, root_.path(),
                                  dir());
        return last_.code;
    }
    // What the last run wrote to its standard output and error.
    std::string output() const { return last_.out + last_.err; }
    std::string dos_name(const std::string& file) const { return dos::dos_path((dir() / file).string()); }

    test::TempFolder root_{"s"};  // short, so that the dialog shows the whole path
    test::ProgramRun last_;
};

// From "Aubry", the first record in NOM order: a new name, a town, a salary.
constexpr const char* kSave = "{DEL}{DEL}{DEL}{DEL}{DEL}Aaron{ENTER}{ENTER}Brest{ENTER}{ENTER}12345.6{ENTER}";

TEST_F(Saisie, SavedRecordIsInTheTableAndItsIndexesFindIt) {
    ASSERT_EQ(run(kSave), 0) << output();

    int status = -1;
    const std::string out = test::run_python("read", (dir() / "EXEMPLE.DBF").string(), &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find(R"(["Aaron", "Léa", "Brest", "1994-03-03", 12345.6,)"), std::string::npos) << out;
    EXPECT_EQ(out.find("Aubry"), std::string::npos) << out;

    ASSERT_TRUE(__DBUSE(true, {}, dos_name("EXEMPLE"), {}, {}, false));
    __DBSETIND(dos_name("NOM"));
    __DBSETIND(dos_name("VILLE"));
    ASSERT_TRUE(DBSEEK(PADR("Aaron", 20)));
    const int saved = RECNO();
    EXPECT_FALSE(DBSEEK("Aubry"));
    DBSETORDER(2);
    ASSERT_TRUE(DBSEEK(PADR("Brest", 25)));
    while (!DBEOF() && RECNO() != saved && FIELDGET(FIELDPOS("VILLE")).text() == PADR("Brest", 25)) DBSKIP();
    EXPECT_EQ(RECNO(), saved);
    EXPECT_FALSE(DBSEEK(PADR("Reims", 25)) && RECNO() == saved);
    // The next run opens on it, first in NOM order.
    db::close_all();
    fs::remove_all(screens());
    fs::create_directories(screens());
    ASSERT_EQ(run("{ESC}"), 0);
    EXPECT_NE(last_screen().find("Nom       : Aaron "), std::string::npos) << last_screen();
}

TEST_F(Saisie, MissingTownsWithTheDefaultActionRefuseTheTown) {
    fs::rename(dir() / "VILLES.DBF", dir() / "VILLES.BAK");
    EXPECT_EQ(run("X{ENTER}{ENTER}{ENTER}A{WAIT}{ESC}"), 0) << output();
    EXPECT_NE(dialog().find("VILLES.DBF"), std::string::npos) << dialog();
    EXPECT_NE(last_screen().find("Table des villes indisponible"), std::string::npos) << last_screen();
    // Esc left the form: nothing was written, not even the name typed before.
    ASSERT_TRUE(__DBUSE(true, {}, dos_name("EXEMPLE"), {}, {}, false));
    __DBSETIND(dos_name("NOM"));
    EXPECT_EQ(RTRIM(FIELDGET(FIELDPOS("NOM")).text()), "Aubry");
}

// The report names the VALID block and the form's routines, and shows VILLE
// as the field in progress with the values of its GET object.
TEST_F(Saisie, MissingTownsWithQuitEndTheProgramThroughTheReport) {
    fs::rename(dir() / "VILLES.DBF", dir() / "VILLES.BAK");
    EXPECT_EQ(run("{ENTER}{ENTER}{ENTER}Q{WAIT}{ENTER}"), 1) << output();
    EXPECT_NE(dialog().find("VILLES.DBF"), std::string::npos) << dialog();

    const std::string report = slurp(dir() / "ERREUR.LOG");
    std::size_t at = 0;
    for (const char* routine : {"VILLE_CONNUE", "(b)EDITE_FICHE", "READMODAL", "EDITE_FICHE", "SAISIE"}) {
        SCOPED_TRACE(routine);
        at = report.find("\r\n  + Appel\x82 depuis               : " + std::string(routine) + " (ligne ", at);
        ASSERT_NE(at, std::string::npos) << report;
        ++at;
    }
    const std::string field = "  + Nom de la variable courante : VILLE\r\n"
                              "  + Contenu de GetActive()        \r\n"
                              "      -> GetActive[ 2]          : Car. (5) 'VILLE'\r\n"
                              "      -> GetActive[ 3]          : Num\x82rique (9)\r\n"
                              "      -> GetActive[ 4]          : Num\x82rique (26)\r\n"
                              "      -> GetActive[ 5]          : NIL\r\n"
                              "      -> GetActive[ 6]          : Car. (8) 'W+/B,N/W'\r\n"
                              "      -> GetActive[ 7]          : Car. (25) 'Reims                    '\r\n"
                              "      -> GetActive[ 8]          : Num\x82rique (1)\r\n"
                              "      -> GetActive[ 9]          : Car. (25) 'Reims                    '\r\n"
                              "      -> GetActive[10]          : Logique (Non)\r\n"
                              "      -> GetActive[11]          : NIL\r\n"
                              "      -> GetActive[12]          : Code block\r\n"
                              "      -> GetActive[13]          : Num\x82rique (5)\r\n"
                              "\r\n";
    // Right after the call stack and its empty line.
    EXPECT_EQ(report.find(field, at), report.find("\r\n\r\n", at) + 4) << report;
}

}  // namespace
}  // namespace gesterr
