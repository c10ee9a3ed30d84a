#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "handler/def_error.h"
#include "handler/errorsys.h"
#include "handler/tables.h"
#include "platform/db/workarea.h"
#include "platform/dos/environment.h"
#include "platform/pc/machine.h"
#include "platform/pc/memory.h"
#include "platform/rt/cp437.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"
#include "platform/screen/frontend.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "platform/startup.h"
#include "report/report.h"
#include "tests/handler/waits.h"
#include "tests/support/temp_folder.h"

namespace gesterr {
namespace {

// The handler's surroundings as a test sets them: free memory through the
// machine profile, the network-error flag, the keys the dialog will read.
class Handler : public ::testing::Test {
protected:
    void SetUp() override { start(250); }
    void TearDown() override {
        NETERR(false);
        screen::install(nullptr);
        ERRORBLOCK(Value());
    }

    void start(long memory_kb) {
        reset_for_test("[runtime]\nmemory.0 = " + std::to_string(memory_kb) + "\n");
        // The report of a quit goes beside the program: here.
        dos::set_program((folder_ / "prog").string());
    }
    static void type(std::string_view keys) {
        for (char k : keys) KEYBOARD_PUSH(static_cast<unsigned char>(k));
    }
    // The Enter that acknowledges the closing notice after a quit.
    static void acknowledge_notice() {
        screen::install(std::make_unique<test::Waits>(std::deque<screen::KeyEvent>{{13, false}}));
    }

private:
    test::TempFolder folder_{"gesterr-handler-"};
};

ErrorRef error_with(void (*fill)(ErrorObject&)) {
    auto e = std::make_shared<ErrorObject>();
    fill(*e);
    return e;
}

// Outcomes as the run time sees them.
enum class Outcome { False, Zero, True, Break, Quit };

Outcome run(const ErrorRef& e) {
    try {
        Value v = DEF_ERROR(e);
        if (v.is_logical()) return v.logical() ? Outcome::True : Outcome::False;
        EXPECT_TRUE(v.is_number() && v.num() == 0);
        return Outcome::Zero;
    } catch (const BreakSignal& b) {
        EXPECT_EQ(as_error(b.value), e) << "BREAK carries the error object";
        return Outcome::Break;
    } catch (const QuitSignal&) {
        EXPECT_EQ(ERRORLEVEL(), 1);
        return Outcome::Quit;
    }
}

void space_error(ErrorObject& e) {
    e.GENCODE = EG_STROVERFLOW;
    e.SUBSYSTEM = "BASE";
    e.SUBCODE = 1233;
    e.OPERATION = "SPACE";
    e.DESCRIPTIO = "String overflow";
    e.SEVERITY = ES_WHOCARES;
    e.CANSUBSTIT = true;
}
void zero_divisor(ErrorObject& e) {
    e.GENCODE = EG_ZERODIV;
    e.DESCRIPTIO = "Zero divisor";
    e.CANSUBSTIT = false;
}
void open_error(ErrorObject& e) {
    e.GENCODE = EG_OPEN;
    e.OSCODE = 32;
    e.FILENAME = "EXEMPLE.DBF";
    e.CANDEFAULT = true;
    e.CANRETRY = true;
}
void open_error_no_default(ErrorObject& e) {
    open_error(e);
    e.CANDEFAULT = false;
}
void three_tries(ErrorObject& e) {
    open_error(e);
    e.TRIES = 3;
}
void four_tries(ErrorObject& e) {
    open_error(e);
    e.TRIES = 4;
}

struct PathCase {
    const char* what;
    void (*fill)(ErrorObject&);
    long memory_kb;
    bool neterr;
    const char* keys;    // typed before the error
    Outcome outcome;
    bool dialog;         // the dialog read the keys
    const char* device;  // SET 20 afterwards; it was "PRINTER"
};

const PathCase path_cases[] = {
    {"memory 32: report at once", space_error, 32, false, "S", Outcome::Quit, false, "PRINTER"},
    {"memory 33: dialog", space_error, 33, false, "S", Outcome::Break, true, "SCREEN"},
    {"zero divisor: 0", zero_divisor, 250, false, "S", Outcome::Zero, false, "PRINTER"},
    {"zero divisor, memory 32: report", zero_divisor, 32, false, "S", Outcome::Quit, false, "PRINTER"},
    {"network open error: default", open_error, 250, true, "S", Outcome::False, false, "PRINTER"},
    {"open error without NETERR: dialog", open_error, 250, false, "A", Outcome::False, true, "SCREEN"},
    {"network open error without default: dialog", open_error_no_default, 250, true, "AS",
     Outcome::Break, true, "SCREEN"},
    {"TRIES 3: retry offered", three_tries, 250, false, "R", Outcome::True, true, "PRINTER"},
    {"TRIES 4: retry locked", four_tries, 250, false, "rS", Outcome::Break, true, "SCREEN"},
    {"CANRETRY false: retry locked", space_error, 250, false, "RAQ", Outcome::Quit, true, "SCREEN"},
    {"choice 1", open_error, 250, false, "r", Outcome::True, true, "PRINTER"},
    {"choice 2", open_error, 250, false, "a", Outcome::False, true, "SCREEN"},
    {"choice 3", open_error, 250, false, "s", Outcome::Break, true, "SCREEN"},
    {"choice 4", open_error, 250, false, "q", Outcome::Quit, true, "SCREEN"},
};

TEST_F(Handler, PathsResultsAndDevice) {
    for (const auto& c : path_cases) {
        SCOPED_TRACE(c.what);
        start(c.memory_kb);
        NETERR(c.neterr);
        SET(_SET_DEVICE, "PRINTER");
        SETCANCEL(true);
        type(c.keys);
        acknowledge_notice();
        EXPECT_EQ(run(error_with(c.fill)), c.outcome);
        // After a quit the closing notice has read what was left.
        if (c.outcome != Outcome::Quit) {
            EXPECT_EQ(INKEY(), c.dialog ? 0 : c.keys[0]) << "keys left to the application";
        }
        EXPECT_EQ(SET(_SET_DEVICE).text(), c.device);
        EXPECT_TRUE(SETCANCEL());
        EXPECT_EQ(last_report_call().has_value(), c.outcome == Outcome::Quit);
    }
}

struct DialogCase {
    const char* what;
    void (*fill)(ErrorObject&);
    std::string title;
    std::vector<std::string> lines;
    std::array<bool, 2> disabled;
};

const std::string kChoose = "     <<< CHOISISSEZ UNE ACTION... >>>";

void file_and_operation(ErrorObject& e) {
    open_error(e);
    e.OPERATION = "USE";
    e.DESCRIPTIO = "Open error";
}
void nothing_named(ErrorObject& e) {
    e.GENCODE = EG_ARG;
    e.DESCRIPTIO = " \t\r\n";
    e.FILENAME = "  ";
    e.SEVERITY = ES_WARNING;
    e.CANRETRY = true;
    e.TRIES = 3;
}
void codes_outside(ErrorObject& e) {
    e.GENCODE = 0;
    e.OSCODE = 120;
    e.DESCRIPTIO = "Something";
    e.OPERATION = "X";
    e.SEVERITY = ES_CATASTROPHIC;
}

const DialogCase dialog_cases[] = {
    {"SPACE error", space_error, " Problème ! "_cp,
     {"+ Description de l'erreur interne", "   -> Dépassement de chaîne"_cp, "",
      "+ Opération fautive"_cp, "   -> SPACE", "", "", kChoose},
     {true, true}},
    {"DOS lines, file", open_error, " Erreur ! ",
     {"+ Description de l'erreur DOS", "   -> Violation des règles de partage"_cp, "",
      "+ Fichier incriminé"_cp, "   -> EXEMPLE.DBF", "", "", kChoose},
     {false, false}},
    {"file and operation: the file only", file_and_operation, " Erreur ! ",
     {"+ Description de l'erreur DOS", "   -> Violation des règles de partage"_cp,
      "+ Description de l'erreur interne", "   -> Ouverture", "", "+ Fichier incriminé"_cp,
      "   -> EXEMPLE.DBF", "", "", kChoose},
     {false, false}},
    {"nothing named, OSCODE 0, blank description", nothing_named, " Problème ! "_cp,
     {"", "", "", kChoose}, {false, true}},
    {"TRIES 4", four_tries, " Erreur ! ",
     {"+ Description de l'erreur DOS", "   -> Violation des règles de partage"_cp, "",
      "+ Fichier incriminé"_cp, "   -> EXEMPLE.DBF", "", "", kChoose},
     {true, false}},
    {"codes outside the tables: empty texts", codes_outside, " Erreur ! ",
     {"+ Description de l'erreur DOS", "   -> ", "+ Description de l'erreur interne", "   -> ", "",
      "+ Opération fautive"_cp, "   -> X", "", "", kChoose},
     {true, true}},
};

// Runs the handler with a dialog answered "S" and gives what it showed.
test::Wait dialog_for(const ErrorRef& e) {
    auto waits = std::make_unique<test::Waits>(std::deque<screen::KeyEvent>{{'S', false}});
    test::Waits* seen = waits.get();
    screen::install(std::move(waits));
    EXPECT_EQ(run(e), Outcome::Break);
    return seen->seen.empty() ? test::Wait{} : seen->seen.front();
}

// Message line i stands on row 4 + i from column 7; the buttons begin at
// column 50, so the cells up to there show the line and then blanks.
TEST_F(Handler, DialogShowsTitleAndLines) {
    for (const auto& c : dialog_cases) {
        SCOPED_TRACE(c.what);
        start(250);
        const test::Wait w = dialog_for(error_with(c.fill));
        ASSERT_FALSE(w.rows.empty());
        EXPECT_EQ(test::shown(w, 3, 35, c.title.size()), c.title);
        const int n = static_cast<int>(c.lines.size());
        for (int i = 1; i <= n; ++i)
            EXPECT_EQ(test::shown(w, 4 + i, 7, 43), PADR(c.lines[i - 1], 43)) << "line " << i;
        EXPECT_EQ(test::shown(w, 5 + n, 7, 43), std::string(43, ' '));
    }
}

// Each flag locks its own letter: a locked retry or default letter is
// ignored and the "S" after it decides.
TEST_F(Handler, FlagsReachTheDialog) {
    for (const auto& c : dialog_cases) {
        SCOPED_TRACE(c.what);
        start(250);
        type("RS");
        EXPECT_EQ(run(error_with(c.fill)), c.disabled[0] ? Outcome::Break : Outcome::True);
        start(250);
        type("AS");
        EXPECT_EQ(run(error_with(c.fill)), c.disabled[1] ? Outcome::Break : Outcome::False);
    }
}

// Severity 0 and 1 ask about a problem, 2 and 3 tell of an error.
TEST_F(Handler, TitleFollowsSeverity) {
    const std::string titles[] = {" Problème ! "_cp, " Problème ! "_cp, " Erreur ! ", " Erreur ! "};
    for (int severity = 0; severity <= 3; ++severity) {
        auto e = std::make_shared<ErrorObject>();
        e->SEVERITY = severity;
        const test::Wait w = dialog_for(e);
        ASSERT_FALSE(w.rows.empty());
        EXPECT_EQ(test::shown(w, 3, 35, titles[severity].size()), titles[severity]) << severity;
    }
}

// The report receives the cursor, last key and toggles of the moment of the
// error, not what the dialog leaves behind.
TEST_F(Handler, ReportGetsTheStateBeforeTheDialog) {
    pc::poke(pc::shift::kInsert | pc::shift::kScrollLock, pc::kBiosDataSegment, pc::bda::kShiftState);
    DEVPOS(7, 12);
    type("x");
    ASSERT_EQ(INKEY(), 'x');
    // While the dialog waits, Insert goes off and Caps Lock on.
    auto waits = std::make_unique<test::Waits>(std::deque<screen::KeyEvent>{{'Q', false}, {13, false}});
    waits->on_wait = [] {
        pc::poke(pc::shift::kCapsLock | pc::shift::kScrollLock, pc::kBiosDataSegment, pc::bda::kShiftState);
    };
    screen::install(std::move(waits));
    auto e = error_with(space_error);
    EXPECT_EQ(run(e), Outcome::Quit);
    ASSERT_TRUE(last_report_call());
    const ReportCall& call = *last_report_call();
    EXPECT_EQ(call.error, e);
    EXPECT_EQ(call.dos_texts, dos_error_table());
    EXPECT_EQ(call.generic_texts, generic_error_table());
    EXPECT_EQ(call.entry.row, 7);
    EXPECT_EQ(call.entry.col, 12);
    EXPECT_EQ(call.entry.last_key, 'x');
    EXPECT_EQ(LASTKEY(), 13);  // the Enter that acknowledged the closing notice
    const bool toggles[] = {true, false, false, true};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(call.entry.toggles.at(i + 1).logical(), toggles[i]);
}

// Memory too short: the report gets the entry state at once, and the cancel
// setting is not touched.
TEST_F(Handler, LowMemoryReportsAtOnce) {
    start(32);
    pc::poke(pc::shift::kCapsLock | pc::shift::kNumLock, pc::kBiosDataSegment, pc::bda::kShiftState);
    DEVPOS(3, 4);
    SETCANCEL(false);
    acknowledge_notice();
    EXPECT_EQ(run(error_with(open_error)), Outcome::Quit);
    ASSERT_TRUE(last_report_call());
    const EntryState& entry = last_report_call()->entry;
    EXPECT_EQ(entry.row, 3);
    EXPECT_EQ(entry.col, 4);
    const bool toggles[] = {false, true, true, false};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(entry.toggles.at(i + 1).logical(), toggles[i]);
    EXPECT_FALSE(SETCANCEL());
}

// The cancel key is off while the dialog waits, and back as it was after.
TEST_F(Handler, CancelKeyIsOffDuringTheDialog) {
    for (bool before : {true, false}) {
        SETCANCEL(before);
        screen::install(std::make_unique<test::Waits>(std::deque<screen::KeyEvent>{{3, true}, {'S', false}}));
        EXPECT_EQ(run(error_with(space_error)), Outcome::Break);
        EXPECT_EQ(SETCANCEL(), before);
    }
}

// Through the installed error block the run time gets DEF_ERROR's answer
// unchanged, and the handler runs as DEF_ERROR under "(b)ERRORSYS".
TEST_F(Handler, ErrorsysInstallsTheHandler) {
    ERRORSYS();
    Value zero = raise(error_with(zero_divisor));
    EXPECT_TRUE(zero.is_number() && zero.num() == 0);
    NETERR(true);
    Value answer = raise(error_with(open_error));
    EXPECT_TRUE(answer.is_logical() && !answer.logical());

    auto waits = std::make_unique<test::Waits>(std::deque<screen::KeyEvent>{{'R', false}});
    test::Waits* seen = waits.get();
    screen::install(std::move(waits));
    NETERR(false);
    EXPECT_TRUE(raise(error_with(open_error)).logical());
    ASSERT_EQ(seen->seen.size(), 1u);
    const auto& stack = seen->seen[0].stack;
    auto at = std::find_if(stack.begin(), stack.end(), [](const auto& f) { return f.first == "DEF_ERROR"; });
    ASSERT_NE(at, stack.end());
    EXPECT_EQ(at->second, test::source_line("handler/def_error.cpp", "ERROR_MSG(title"));
    ASSERT_NE(at + 1, stack.end());
    EXPECT_EQ((at + 1)->first, "(b)ERRORSYS");
}

}  // namespace
}  // namespace gesterr
