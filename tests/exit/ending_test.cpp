// Every orderly end of a program writes the edit in progress: the program of
// program/ending_program.cpp leaves an appended record pending in CLIENTS.DBF
// (two indexes, a memo) and ends one way or another; the table is then read
// with Debian's python3-dbfread, and the indexes by the program itself. And a
// close that fails at the end is one line on standard error, in the test's
// own process with a failing file seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/rt/error.h"
#include "platform/screen/keyboard.h"
#include "platform/startup.h"
#include "tests/support/faulty_files.h"
#include "tests/support/run_program.h"
#include "tests/support/run_python.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_folder.h"

namespace gesterr {
namespace {

namespace fs = std::filesystem;

const std::string kTable =
    "[[\"NOM\", \"C\", 20, 0], [\"VILLE\", \"C\", 20, 0], [\"NOTE\", \"M\", 10, 0]]\n"
    "[\"Dupont\", \"Reims\", \"client depuis 1991\"]\n";

struct Case {
    const char* name;
    const char* way;   // ENDING_WAY
    const char* keys;  // MORVANE_KEYS
    int signal;        // sent once the program is ready, 0 for none
    int code;
    bool report;  // ERREUR.LOG beside the program afterwards
};

const Case kCases[] = {
    {"Return", "return", "", 0, 0, false},
    {"Quit", "quit", "", 0, 0, false},
    {"UncaughtBreak", "break", "", 0, 0, false},
    {"Quitter", "error", "Q{WAIT}{ENTER}", 0, 1, true},
    {"Stopper", "error", "S{WAIT}", 0, 0, false},
    {"SigtermDuringWorkAreaCalls", "loop", "", SIGTERM, 128 + SIGTERM, false},
    {"SighupDuringWorkAreaCalls", "loop", "", SIGHUP, 128 + SIGHUP, false},
    // Pending when the dialog opens: it counts as "Quitter", and the closing
    // notice waits for no key (the empty key script would end the run, 2).
    {"SigtermAtTheDialog", "signal", "", 0, 128 + SIGTERM, true},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EveryEnding : public ::testing::TestWithParam<Case> {};

// Waits (at most 20 s) for `file`; false when it never came.
bool wait_for(const fs::path& file) {
    for (int i = 0; i < 2000; ++i) {
        if (fs::exists(file)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_P(EveryEnding, WritesTheEdit) {
    const Case& c = GetParam();
    test::TempFolder folder("gesterr-exit-");
    // The report goes beside the program: a copy of its own in the folder.
    const fs::path program = folder / "ending_program";
    fs::copy_file(ENDING_PROGRAM, program);
    const std::vector<std::string> settings = {std::string("MORVANE_KEYS=") + c.keys,
                                               std::string("ENDING_WAY=") + c.way,
                                               "ENDING_READY=" + (folder / "ready").string()};
    const pid_t pid = test::start_program(program, settings, folder.path(), folder.path());
    ASSERT_GT(pid, 0);
    if (c.signal != 0) {
        const bool ready = wait_for(folder / "ready");
        EXPECT_TRUE(ready) << "the program never told it was ready";
        kill(pid, ready ? c.signal : SIGKILL);
    }
    const test::ProgramRun run = test::finish_program(pid, folder.path());
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(run.err, "");
    // A report is written whole: its trailer is its last line.
    const std::string report = fs::exists(folder / "ERREUR.LOG") ? test::slurp(folder / "ERREUR.LOG") : "";
    EXPECT_EQ(report.ends_with(" Fin du rapport *\r\n"), c.report) << report.size() << " bytes";

    int status = 0;
    EXPECT_EQ(test::run_python("read", (folder / "CLIENTS.DBF").string(), &status), kTable);
    EXPECT_EQ(status, 0);
    const test::ProgramRun check = test::run_program(program, {"MORVANE_KEYS=", "ENDING_WAY=check"},
                                                     folder.path(), folder.path());
    EXPECT_EQ(check.code, 0) << "the indexes lack the record's keys; " << check.err;
}

INSTANTIATE_TEST_SUITE_P(Ways, EveryEnding, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A close that fails at the end: one line naming the file and the DOS error,
// and an ending that would give 0 gives 1; another keeps its code.
struct FailingClose {
    const char* name;
    int level;  // ERRORLEVEL before the ending
    bool quit;  // __QUIT, else the main procedure returns
    int code;
};

const FailingClose kFailingCloses[] = {
    {"ReturnGivesOne", 0, false, 1},
    {"QuitKeepsItsLevel", 3, true, 3},
};

void PrintTo(const FailingClose& c, std::ostream* os) { *os << c.name; }

class CloseFailure : public ::testing::TestWithParam<FailingClose> {};

TEST_P(CloseFailure, IsOneLineOnStandardError) {
    const FailingClose& c = GetParam();
    test::TempFolder folder("gesterr-exit-");
    const std::string table = (folder / "CLIENTS").string();
    test::FaultyFiles files;
    setenv("MORVANE_KEYS", "", 1);
    const Procedures procedures = {{"MAIN", [&] {
        DBCREATE(table, Value::array({Value::array({"NOM", "C", 20, 0})}));
        __DBUSE(true, {}, table, {}, {}, false);
        DBAPPEND();
        FIELDPUT(1, "Dupont");
        // The record's write, the first of the close.
        files.fail_next(test::FaultyFiles::write_call, 29);
        ERRORLEVEL(c.level);
        if (c.quit) __QUIT();
    }}};
    char name[] = "ending_test";
    char* argv[] = {name, nullptr};
    testing::internal::CaptureStderr();
    const int code = run_program(1, argv, procedures, "MAIN");
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("MORVANE_KEYS");
    ERRORLEVEL(0);

    EXPECT_EQ(code, c.code);
    EXPECT_TRUE(files.failed());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("CLIENTS.DBF"), std::string::npos) << err;
    EXPECT_NE(err.find("DOS error 29"), std::string::npos) << err;
    EXPECT_EQ(SELECT(), 1);
    EXPECT_EQ(ALIAS(1), "");  // closed all the same
}

INSTANTIATE_TEST_SUITE_P(Endings, CloseFailure, ::testing::ValuesIn(kFailingCloses),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gesterr
