// The demonstration driver in-process, in a fresh folder holding a copy of
// the tables that the build makes, with ERRORSYS installed first as the
// start-up code does.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "handler/demo.h"
#include "handler/errorsys.h"
#include "platform/db/workarea.h"
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/dos/files.h"
#include "platform/rt/cp437.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "platform/startup.h"
#include "report/report.h"
#include "tests/handler/waits.h"

#include "tests/report/report_lines.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_folder.h"

namespace gesterr {
namespace {

namespace fs = std::filesystem;

class Demo : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"EXEMPLE.DBF", "EXEMPLE.DBT", "NOM.NTX", "VILLE.NTX", "INFO.DBF"})
            fs::copy_file(fs::path(GESTERR_BINARY_DIR) / "demo" / f, dir_ / f);
        // Both tables last updated on 20 March 1991 (header bytes 1 to 3).
        for (const char* f : {"EXEMPLE.DBF", "INFO.DBF"}) {
            std::fstream table(dir_ / f, std::ios::in | std::ios::out | std::ios::binary);
            table.seekp(1);
            table.write("\133\003\024", 3);
        }
        saved_dir_ = "\\" + dos::CURDIR();
        boot_in_folder();
        ERRORSYS();
        place_program();
    }
    void TearDown() override {
        reset_for_test();
        screen::install(nullptr);
        ERRORBLOCK(Value());
        dos::change_directory(saved_dir_);
    }

    // The whole process at its booted state in `profile`, the tables' folder
    // current. The error block and the program's path stay.
    void boot_in_folder(std::string_view profile = "") {
        reset_for_test(profile);
        ASSERT_EQ(dos::change_directory(dos::dos_path(dir_.path().string())), 0);
    }

    // Runs the driver with these keys for the dialogs; true when it ended
    // the program through the report.
    bool run_demo(std::deque<screen::KeyEvent> keys) {
        auto front = std::make_unique<test::Waits>(std::move(keys));
        waits = front.get();
        waits->on_wait = on_wait;
        screen::install(std::move(front));
        try {
            DEMO();
        } catch (const QuitSignal&) {
            return true;
        }
        return false;
    }

    // The program stands beside its tables, so that the report goes there.
    void place_program() { dos::set_program((dir_ / "demo").string()); }

    test::Waits* waits = nullptr;
    std::function<void()> on_wait;
    // A short name, so that the dialog shows a file's whole path.
    test::TempFolder dir_{"hd"};

private:
    std::string saved_dir_;
};

int demo_line(const std::string& text) { return test::source_line("handler/demo.cpp", text); }

// The routine at the bottom of the stack seen at a wait, with its line.
std::pair<std::string, int> driver_frame(const test::Wait& w) {
    for (const auto& frame : w.stack)
        if (frame.first == "DEMO") return frame;
    return {};
}

bool shows(const test::Wait& w, const std::string& text) {
    for (const auto& row : w.rows)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(Demo, HandlerReceivesTheSpaceErrorWithTwoRelatedAreasOpen) {
    ASSERT_TRUE(run_demo({{'Q', false}, {13, false}}));
    ASSERT_TRUE(last_report_call());
    const ErrorObject& e = *last_report_call()->error;
    EXPECT_EQ(e.GENCODE, 3);
    EXPECT_EQ(e.SUBSYSTEM, "BASE");
    EXPECT_EQ(e.SUBCODE, 1233);
    EXPECT_EQ(e.OPERATION, "SPACE");
    EXPECT_EQ(e.DESCRIPTIO, "String overflow");
    EXPECT_EQ(e.SEVERITY, 0);
    EXPECT_EQ(e.OSCODE, 0);
    EXPECT_EQ(e.FILENAME, "");
    ASSERT_EQ(LEN(e.PARAMS), 1u);
    EXPECT_EQ(e.PARAMS.at(1).num(), 100000);
    EXPECT_TRUE(e.CANSUBSTIT);
    EXPECT_FALSE(e.CANRETRY);
    EXPECT_FALSE(e.CANDEFAULT);
    EXPECT_EQ(e.TRIES, 0);

    // The areas it leaves, read with every query of the report's database
    // section.
    std::vector<ErrorRef> errors;
    ERRORBLOCK(Value::block([&errors](std::span<Value> args) {
        errors.push_back(as_error(args[0]));
        return Value(false);
    }));
    EXPECT_EQ(SELECT(), 2);
    EXPECT_EQ(ALIAS(), "INFO");
    EXPECT_EQ(ALIAS(1), "EXEMPLE");
    EXPECT_EQ(ALIAS(3), "");
    in_area(1, [] {
        EXPECT_EQ(LUPDATE(), make_date(1991, 3, 20));
        EXPECT_FALSE(LUPDATE().empty());
        EXPECT_EQ(RECNO(), 1);  // "talmix": found by the relation
        EXPECT_GE(LASTREC(), 24);
        EXPECT_EQ(RECSIZE(), 1 + 20 + 15 + 25 + 8 + 10 + 1 + 10);
        EXPECT_EQ(FCOUNT(), 7);
        struct Field {
            const char* name;
            const char* type;
            int len, dec;
        };
        const Field fields[] = {{"NOM", "C", 20, 0},      {"PRENOM", "C", 15, 0}, {"VILLE", "C", 25, 0},
                                {"NAISSANCE", "D", 8, 0}, {"SALAIRE", "N", 10, 2}, {"MARIE", "L", 1, 0},
                                {"NOTES", "M", 10, 0}};
        Value s = DBSTRUCT();
        ASSERT_EQ(LEN(s), std::size(fields));
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            Value row = s.at(i + 1);
            EXPECT_EQ(row.at(1).text(), fields[i].name);
            EXPECT_EQ(row.at(2).text(), fields[i].type);
            EXPECT_EQ(row.at(3).num(), fields[i].len);
            EXPECT_EQ(row.at(4).num(), fields[i].dec);
        }
        EXPECT_EQ(INDEXORD(), 1);
        EXPECT_EQ(INDEXEXT(), ".NTX");
        EXPECT_EQ(INDEXKEY(1), "NOM");
        EXPECT_EQ(INDEXKEY(2), "VILLE");
        EXPECT_EQ(INDEXKEY(3), "");
        EXPECT_EQ(DBFILTER(), "");
        EXPECT_EQ(DBRELATION(), "");
        EXPECT_EQ(DBRSELECT(), 0);
        EXPECT_FALSE(DBEOF());
        EXPECT_FALSE(BOF());
        EXPECT_FALSE(DELETED());
        EXPECT_TRUE(FOUND());
    });
    in_area(2, [] {
        EXPECT_EQ(LUPDATE(), make_date(1991, 3, 20));
        EXPECT_EQ(RECNO(), 1);
        EXPECT_EQ(LASTREC(), 5);
        EXPECT_EQ(RECSIZE(), 1 + 20 + 30 + 8);
        EXPECT_EQ(FCOUNT(), 3);
        Value s = DBSTRUCT();
        ASSERT_EQ(LEN(s), 3u);
        EXPECT_EQ(s.at(1).at(1).text(), "NOM");
        EXPECT_EQ(s.at(3).at(2).text(), "D");
        EXPECT_EQ(RTRIM(FIELDGET(FIELDPOS("NOM")).text()), "talmix");
        EXPECT_EQ(INDEXORD(), 0);
        EXPECT_EQ(INDEXKEY(1), "");
        EXPECT_EQ(DBFILTER(), "FIELD->NOM == \"talmix\"");
        EXPECT_EQ(DBRELATION(1), "FIELD->NOM");
        EXPECT_EQ(DBRELATION(2), "");
        EXPECT_EQ(DBRSELECT(1), 1);
        EXPECT_FALSE(DBEOF());
        EXPECT_FALSE(BOF());
        EXPECT_FALSE(DELETED());
        EXPECT_FALSE(FOUND());
    });
    EXPECT_EQ(SELECT(), 2);
    // EXEMPLE is open for writing, INFO too.
    for (int area : {1, 2}) in_area(area, [] { FIELDPUT(1, FIELDGET(1)); });
    EXPECT_TRUE(errors.empty());

    // The relation's key is INFO's NOM: moving INFO moves EXEMPLE to the same
    // person. The filter compares exactly, and NOM is 20 characters wide, so
    // no record of INFO equals "talmix".
    DBGOTO(4);
    EXPECT_EQ(in_area(1, [] { return FIELDGET(FIELDPOS("NOM")).text(); }), PADR("Morvan", 20));
    EXPECT_EQ(in_area(1, [] { return RECNO(); }), 5);  // not INFO's record number
    DBGOTOP();
    EXPECT_TRUE(DBEOF());

    // One dialog, the SPACE statement's line on the call stack; then the
    // closing notice, which names the report beside the tables.
    ASSERT_EQ(waits->seen.size(), 2u);
    EXPECT_TRUE(shows(waits->seen[1], " Quitter "));
    EXPECT_TRUE(shows(waits->seen[1], "Le fichier '" + dos::dos_path((dir_ / "ERREUR.LOG").string())));
    EXPECT_TRUE(fs::exists(dir_ / "ERREUR.LOG"));
    const test::Wait& w = waits->seen[0];
    EXPECT_EQ(test::shown(w, 3, 35, 12), " Problème ! "_cp);
    EXPECT_EQ(test::shown(w, 6, 7, 27), "   -> Dépassement de chaîne"_cp);
    EXPECT_EQ(test::shown(w, 9, 7, 11), "   -> SPACE");
    EXPECT_EQ(driver_frame(w), std::make_pair(std::string("DEMO"), demo_line("SPACE(100000)")));
}

// On DOS every open table, memo file and index holds a handle: with the
// driver's five files open and `files = 20`, handles 5 to 9 are theirs and
// a program gets 10 to 19. Closing the tables gives them back.
TEST_F(Demo, TheDriversFilesHoldHandlesFiveToNine) {
    boot_in_folder("[dos]\nfiles = 20\n");
    ASSERT_TRUE(run_demo({{'Q', false}, {13, false}}));
    std::vector<int> free;
    for (int h; (h = FCREATE("\\NUL")) != -1;) free.push_back(h);
    EXPECT_EQ(FERROR(), 4);
    std::vector<int> expected;
    for (int h = 10; h <= 19; ++h) expected.push_back(h);
    EXPECT_EQ(free, expected);
    for (int h : free) FCLOSE(h);
    DBCLOSEALL();
    EXPECT_EQ(FCREATE("\\NUL"), 5);
}

// The handler is in place before the driver's first statement: a missing
// table reaches it as an open error, and a retry after the file is put back
// opens it and the driver goes on to its string overflow.
TEST_F(Demo, MissingTableIsRetriedOnceItIsBack) {
    fs::rename(dir_ / "EXEMPLE.DBF", dir_ / "EXEMPLE.BAK");
    on_wait = [this] {
        if (waits->seen.size() == 1) fs::rename(dir_ / "EXEMPLE.BAK", dir_ / "EXEMPLE.DBF");
    };
    ASSERT_TRUE(run_demo({{'R', false}, {'Q', false}, {13, false}}));

    ASSERT_EQ(waits->seen.size(), 3u);
    const test::Wait& open = waits->seen[0];
    EXPECT_TRUE(shows(open, "   -> Fichier introuvable"));
    EXPECT_TRUE(shows(open, "   -> Ouverture"));
    EXPECT_TRUE(shows(open, "+ Fichier incriminé"_cp));
    EXPECT_TRUE(shows(open, "   -> " + dos::dos_path((dir_ / "EXEMPLE.DBF").string())));
    EXPECT_EQ(driver_frame(open).second, demo_line("\"EXEMPLE\""));

    EXPECT_EQ(last_report_call()->error->GENCODE, 3);
    EXPECT_EQ(ALIAS(1), "EXEMPLE");
    EXPECT_EQ(in_area(1, [] { return INDEXORD(); }), 1);
}

// Whole numbers are digits whatever SET FIXED and SET DECIMALS say: the
// report under each setting is the one of the default settings but for the
// two lines that show them, and its sections from the error object to the
// work areas are the golden report's lines.
TEST_F(Demo, TheReportUnderEverySettingOfFixedDecimals) {
    const std::vector<std::string> golden =
        test::report_lines(test::slurp(fs::path(GESTERR_SOURCE_DIR) / "tests/report/demo.golden"));
    const auto section = [](const std::vector<std::string>& lines) {
        const auto from = std::find(lines.begin(), lines.end(),
                                    std::string(29, '-') + " Objet de l'erreur " + std::string(29, '-'));
        const auto to = std::find(from, lines.end(),
                                  std::string(25, '-') + " Environnement du programme " + std::string(25, '-'));
        return std::vector<std::string>(from, to);
    };
    struct Case {
        bool fixed;
        int decimals;
    };
    const Case cases[] = {{false, 2}, {true, 2}, {true, 0}, {true, 4}, {false, 5}};
    std::vector<std::string> defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixed ? "fixed, " : "not fixed, ") + std::to_string(c.decimals) + " decimals");
        boot_in_folder("[runtime]\nclock = \"1991-03-21 14:05:09\"\n");
        fs::remove(dir_ / "ERREUR.LOG");
        SET(_SET_FIXED, c.fixed);
        SET(_SET_DECIMALS, c.decimals);
        ASSERT_TRUE(run_demo({{'Q', false}, {13, false}}));
        std::vector<std::string> lines = test::report_lines(test::slurp(dir_ / "ERREUR.LOG"));
        const auto fixed = std::find(lines.begin(), lines.end(),
                                     "  + _SET_FIXED                    : Logique (" +
                                         std::string(c.fixed ? "Oui" : "Non") + ")");
        ASSERT_NE(fixed, lines.end());
        ASSERT_NE(fixed + 1, lines.end());
        EXPECT_EQ(fixed[1], "  + _SET_DECIMALS                 : Numérique ("_cp + std::to_string(c.decimals) + ")");
        EXPECT_EQ(section(lines), section(golden));
        lines.erase(fixed, fixed + 2);
        if (defaults.empty()) defaults = lines;
        EXPECT_EQ(lines, defaults);
    }
}

}  // namespace
}  // namespace gesterr
