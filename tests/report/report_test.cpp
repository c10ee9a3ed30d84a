// The report procedure in this process: where the report goes, how an
// earlier one is extended, the header and trailer, and the closing notice,
// read from the screen while it waits for its "Ok". The host's faults (a
// refused open, a full disk, a file that cannot be moved in) come from a
// double of the host's file seam.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/pc/machine.h"
#include "platform/rt/ending.h"
#include "platform/rt/settings.h"
#include "platform/screen/screen.h"
#include "platform/rt/cp437.h"
#include "platform/rt/text.h"
#include "platform/screen/keyboard.h"
#include "report/notice.h"
#include "report/report.h"
#include "tests/handler/waits.h"
#include "tests/support/faulty_files.h"
#include "tests/report/report_fixture.h"

namespace gesterr {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using test::FaultyFiles;

// Texts of the DOS codes the cases meet, at their places in the table.
TextTable dos_texts() {
    TextTable t(88, "?");
    t[4] = "Accés refusé"_cp;
    t[24] = "Recherche impossible";
    t[28] = "Erreur d'écriture"_cp;
    return t;
}

struct Outcome {
    int exit_code = -1;
    Lines notice;  // the screen rows while the notice waited, blanks trimmed, UTF-8
};

class Report : public test::BootedOnTempDrive {
protected:
    void SetUp() override {
        BootedOnTempDrive::SetUp();
        ASSERT_TRUE(set_fixed_clock("1991-03-21 14:05:09"));
        dos::set_program(host("PROG.EXE"));
        ERRORLEVEL(0);
    }
    void TearDown() override {
        screen::install(nullptr);
        ending::reset();
        BootedOnTempDrive::TearDown();
    }

    // RAPPORT_ERREUR with an error of the string-overflow kind, Enter for
    // the notice; the exit code is the error level set on the way out.
    static Outcome report() {
        auto front = std::make_unique<test::Waits>(std::deque<screen::KeyEvent>{{13, false}});
        test::Waits* waits = front.get();
        screen::install(std::move(front));
        auto e = std::make_shared<ErrorObject>();
        e->GENCODE = 3;
        Outcome run;
        try {
            RAPPORT_ERREUR(e, dos_texts(), TextTable(40, "x"), EntryState{});
        } catch (const QuitSignal&) {
            run.exit_code = ERRORLEVEL();
        }
        if (!waits->seen.empty())
            for (const std::string& row : waits->seen.back().rows)
                if (const std::string shown = ALLTRIM(cp437::to_host(row)); !shown.empty()) run.notice.push_back(shown);
        return run;
    }
    // The notice rows inside the frame: text between the borders, trimmed.
    static Lines inside(const Outcome& run) {
        Lines out;
        for (const std::string& row : run.notice) {
            const std::size_t left = row.find("║"), right = row.rfind("║");
            if (left == std::string::npos || right == left) continue;
            out.push_back(ALLTRIM(row.substr(left + 3, right - left - 3)));
        }
        return out;
    }
    std::string log() const { return content("ERREUR.LOG"); }

    const std::string path = "T:\\ERREUR.LOG";
};

const std::string kStars = "* * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * ";
const std::string kTrailer = std::string(61, '*') + " Fin du rapport *\r\n";

std::string header(const std::string& date) {
    return kStars + "\r\n*                      RAPPORT DU GESTIONNAIRE D'ERREUR                      *\r\n" +
           kStars + "\r\n\r\nDate    : " + date + " \x85 14:05:09\r\nLangage : Morvane 5.2 (gesterr 1.0)\r\n\r\n";
}

Lines notice_lines(const std::string& outcome, const std::string& error = "") {
    Lines l = {"Le fichier 'T:\\ERREUR.LOG' qui décrit", "l'erreur survenue dans l'application", outcome};
    if (!error.empty()) l.push_back(error);
    l.insert(l.end(), {"", "Prévenir le responsable informatique !", "Vous allez revenir sous DOS", "",
                       "Ok  ▄", "▀▀▀▀▀▀"});
    l.insert(l.begin(), "");
    return l;
}

TEST_F(Report, ANewReportStartsWithItsHeaderAndEndsWithTheTrailer) {
    for (const bool century : {false, true}) {
        SCOPED_TRACE(century ? "century on" : "century off");
        fs::remove(host("ERREUR.LOG"));
        reset_settings();
        __SETCENTU(century);
        const Outcome run = report();
        EXPECT_EQ(run.exit_code, 1);
        const std::string file = log();
        EXPECT_TRUE(file.starts_with(header(century ? "21/03/1991" : "21/03/91")));
        EXPECT_TRUE(file.ends_with(kTrailer));
        EXPECT_EQ(SET(_SET_DATEFORMAT).text(), century ? "dd/mm/yyyy" : "dd/mm/yy") << "not restored";
        EXPECT_EQ(inside(run), notice_lines("a été créé..."));
        EXPECT_EQ(screen::row_text(12), std::string(80, ' ')) << "the screen is cleared";
    }
}

// A front end whose waits for a key are cut short by SIGTERM, as the
// terminal's read is.
class SignalAtTheWait : public screen::FrontEnd {
public:
    explicit SignalAtTheWait(int* waits) : waits_(waits) {}
    void present() override {}
    std::optional<screen::KeyEvent> wait_key(std::optional<double>) override {
        ++*waits_;
        ending::note(SIGTERM);
        return std::nullopt;
    }
    void tone(double, double) override {}

private:
    int* waits_;
};

// SIGTERM before the report (at the dialog) or while its notice waits takes
// effect at the report's end: the report is written whole, the notice waits
// for no key, and the report's own __QUIT ends the program (the start-up
// code then gives 128 + the signal's number instead of 1).
TEST_F(Report, ASignalWaitsForTheReportsEnd) {
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "before the report" : "at the notice");
        fs::remove(host("ERREUR.LOG"));
        ending::reset();
        if (before) ending::note(SIGTERM);
        int waits = 0;
        screen::install(std::make_unique<SignalAtTheWait>(&waits));
        auto e = std::make_shared<ErrorObject>();
        e->GENCODE = 3;
        ERRORLEVEL(0);
        EXPECT_THROW(RAPPORT_ERREUR(e, dos_texts(), TextTable(40, "x"), EntryState{}), QuitSignal);
        EXPECT_EQ(ERRORLEVEL(), 1);
        EXPECT_TRUE(log().ends_with(kTrailer));
        EXPECT_EQ(waits, before ? 0 : 1);
        EXPECT_EQ(screen::row_text(12), std::string(80, ' ')) << "the screen is cleared";
        EXPECT_EQ(ending::pending(), SIGTERM);
    }
}

// Without a program path the report goes into the current folder, and the
// notice names it alone.
TEST_F(Report, NoProgramPathMeansTheCurrentFolder) {
    make_folder("SUB");
    ASSERT_EQ(dos::change_directory("T:\\SUB"), 0);
    dos::set_program("");
    const Outcome run = report();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(content("SUB/ERREUR.LOG").starts_with(kStars));
    Lines expected = notice_lines("a été créé...");
    expected[1] = "Le fichier 'ERREUR.LOG' qui décrit";
    EXPECT_EQ(inside(run), expected);
}

// The earlier content stays whole; CR LF ends its last line or, after a
// line that had one, leaves an empty line between the reports.
TEST_F(Report, AnEarlierReportIsExtended) {
    std::string large;
    for (int i = 0; large.size() < 3'000'000; ++i) large += "ligne " + std::to_string(i) + "\r\n";
    struct Case {
        const char* what;
        std::string before, separator;
    };
    const Case cases[] = {
        {"ending with CR LF", "old\r\n", "\r\n"},
        {"without CR LF", "old", "\r\n"},
        {"empty", "", "\r\n"},
        {"large", large, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_file("ERREUR.LOG", c.before);
        const Outcome run = report();
        EXPECT_EQ(run.exit_code, 1);
        const std::string file = log();
        EXPECT_EQ(file.substr(0, c.before.size()), c.before);
        EXPECT_EQ(file.substr(c.before.size(), c.separator.size() + kStars.size()), c.separator + kStars);
        EXPECT_TRUE(file.ends_with(kTrailer));
        EXPECT_EQ(inside(run), notice_lines("a été créé..."));
    }
}

// A disk that takes nothing: every line is lost and the close succeeds,
// which clears the file error; the notice still tells of the lost lines.
TEST_F(Report, LostLinesAreToldEvenAfterASuccessfulClose) {
    FaultyFiles faults;
    faults.fail_from_now(FaultyFiles::write_call, 29);
    const Outcome run = report();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(inside(run), notice_lines("est tronqué suite à une erreur DOS :", "'Erreur d'écriture'"));
}

// A report that cannot be moved to its end (a device that cannot seek): the
// notice tells of the seek error all the same.
TEST_F(Report, AFailedMoveToTheEndIsTold) {
    FaultyFiles faults;
    faults.fail_from_now(FaultyFiles::seek_call, 25);
    const Outcome run = report();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(inside(run), notice_lines("est tronqué suite à une erreur DOS :", "'Recherche impossible'"));
}

// The host refuses the open (a read-only file, a folder that cannot be
// written): nothing is written, and the notice tells why.
TEST_F(Report, AFileThatCannotBeWrittenIsTold) {
    struct Case {
        const char* what;
        bool file;  // an ERREUR.LOG already there, else none
    };
    for (const Case c : {Case{"existing file", true}, Case{"new file", false}}) {
        SCOPED_TRACE(c.what);
        fs::remove(host("ERREUR.LOG"));
        if (c.file) make_file("ERREUR.LOG", "earlier\r\n");
        FaultyFiles faults;
        faults.fail_next(FaultyFiles::open_call, 5);
        const Outcome run = report();
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(inside(run), notice_lines("n'a pas pu être créé suite à une erreur DOS :", "'Accés refusé'"));
        EXPECT_EQ(fs::exists(host("ERREUR.LOG")), c.file);
        if (c.file) {
            EXPECT_EQ(log(), "earlier\r\n");
        }
    }
}

// A report in a folder more than 940 characters down: the notice, as the
// dialog shows it, keeps its last lines and its button.
TEST_F(Report, ALongPathInTheDialog) {
    std::string folder = "PREMIER";
    make_folder(folder);
    for (int i = 10; i < 23; ++i) {
        folder += "/" + std::to_string(i) + std::string(70, 'x');
        make_folder(folder);
    }
    dos::set_program(host(folder + "/PROG.EXE"));
    const Outcome run = report();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(content(folder + "/ERREUR.LOG").ends_with(kTrailer));
    const Lines shown = inside(run);
    ASSERT_GE(shown.size(), 9u);
    EXPECT_EQ(shown[1], "Le fichier 'T:\\PREMIER\\...\\");
    EXPECT_EQ(Lines(shown.end() - 9, shown.end()),
              (Lines{"ERREUR.LOG' qui décrit", "l'erreur survenue dans l'application", "a été créé...", "",
                     "Prévenir le responsable informatique !", "Vous allez revenir sous DOS", "", "Ok  ▄",
                     "▀▀▀▀▀▀"}));
}

TEST_F(Report, NoticeLines) {
    const TextTable texts = dos_texts();
    struct Case {
        const char* what;
        std::string path;
        bool opened;
        int failure;
        Lines expected;
    };
    const std::string long_path = "C:\\" + std::string(60, 'D') + "\\ERREUR.LOG";
    const Case cases[] = {
        {"written", "ERREUR.LOG", true, 0,
         {"", "Le fichier 'ERREUR.LOG' qui décrit"_cp, "l'erreur survenue dans l'application", "a été créé..."_cp, "",
          "Prévenir le responsable informatique !"_cp, "Vous allez revenir sous DOS"}},
        {"not opened", "A:\\ERREUR.LOG", false, 5,
         {"", "Le fichier 'A:\\ERREUR.LOG' qui décrit"_cp, "l'erreur survenue dans l'application",
          "n'a pas pu être créé suite à une erreur DOS : "_cp, "'Accés refusé'"_cp, "",
          "Prévenir le responsable informatique !"_cp, "Vous allez revenir sous DOS"}},
        {"cut, code without text", "ERREUR.LOG", true, 89,
         {"", "Le fichier 'ERREUR.LOG' qui décrit"_cp, "l'erreur survenue dans l'application",
          "est tronqué suite à une erreur DOS : "_cp, "''", "", "Prévenir le responsable informatique !"_cp,
          "Vous allez revenir sous DOS"}},
        {"long path cut after a \\", long_path, true, 0,
         {"", "Le fichier 'C:\\", std::string(60, 'D') + "\\", "ERREUR.LOG' qui décrit"_cp,
          "l'erreur survenue dans l'application", "a été créé..."_cp, "", "Prévenir le responsable informatique !"_cp,
          "Vous allez revenir sous DOS"}},
        {"a name longer than a line cut at 74", "C:\\" + std::string(80, 'N') + "\\ERREUR.LOG", true, 0,
         {"", "Le fichier 'C:\\", std::string(74, 'N'), std::string(6, 'N') + "\\ERREUR.LOG' qui décrit"_cp,
          "l'erreur survenue dans l'application", "a été créé..."_cp, "", "Prévenir le responsable informatique !"_cp,
          "Vous allez revenir sous DOS"}},
    };
    for (const Case& c : cases) EXPECT_EQ(closing_notice(c.path, c.opened, c.failure, texts), c.expected) << c.what;
}

// A path too long for the dialog's 19 lines: its lines of at most 74
// characters end at a "\"; the middle folders give way to "...\", the
// drive, the first folder and as many of the last folders as fit staying
// with the file name, so that the notice's last lines always show.
TEST_F(Report, ALongPathLeavesTheNoticesLastLinesInView) {
    const TextTable texts = dos_texts();
    // `n` folders of `size` characters under C:\PREMIER.
    const auto path_of = [](int n, std::size_t size) {
        std::string path = "C:\\PREMIER\\";
        for (int i = 0; i < n; ++i) path += std::to_string(10 + i) + std::string(size - 2, 'x') + "\\";
        return path + "ERREUR.LOG";
    };
    constexpr std::size_t whole = std::string::npos;
    struct Case {
        const char* what;
        std::string path;
        int failure;
        std::size_t kept;  // folders between "...\" and the file name; `whole` for none elided
    };
    const Case cases[] = {
        {"a folder a line: whole on 13 lines", path_of(11, 72), 0, whole},
        {"the same with a failure: 12 lines only", path_of(11, 72), 5, 10},
        {"970 characters", path_of(13, 72), 0, 11},
        {"4,000 characters of short folders", path_of(1000, 3), 29, 157},
        {"one folder of 250", path_of(1, 250), 5, whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Lines notice = closing_notice(c.path, true, c.failure, texts);
        const std::size_t tail = c.failure == 0 ? 5 : 6;  // lines after the path's
        ASSERT_LE(notice.size(), 19u);
        ASSERT_GE(notice.size(), tail + 2);
        EXPECT_EQ(notice.back(), "Vous allez revenir sous DOS");
        EXPECT_EQ(notice[notice.size() - tail], "l'erreur survenue dans l'application");
        std::string named;
        for (std::size_t i = 1; i < notice.size() - tail; ++i) {
            EXPECT_LE(notice[i].size(), 74u) << i;
            // A line ends after a "\", or is cut at 74 inside a longer name.
            if (i + 1 < notice.size() - tail) {
                EXPECT_TRUE(notice[i].back() == '\\' || notice[i].size() == 74u) << notice[i];
            }
            named += notice[i];
        }
        ASSERT_TRUE(named.starts_with("Le fichier '") && named.ends_with("' qui décrit"_cp)) << named;
        const std::string shown = named.substr(12, named.size() - 12 - 12);
        if (c.kept == whole) {
            EXPECT_EQ(shown, c.path);
            continue;
        }
        const std::string head = "C:\\PREMIER\\...\\";
        ASSERT_TRUE(shown.starts_with(head)) << shown;
        const std::string rest = shown.substr(head.size());
        EXPECT_TRUE(c.path.ends_with("\\" + rest));
        EXPECT_EQ(std::count(rest.begin(), rest.end(), '\\'), static_cast<long>(c.kept));
    }
}

}  // namespace
}  // namespace gesterr
