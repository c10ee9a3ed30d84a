#include <gtest/gtest.h>

#include <string>

#include "platform/dos/dos.h"
#include "platform/rt/cp437.h"
#include "platform/rt/settings.h"
#include "tests/report/report_fixture.h"
#include "tests/support/faulty_files.h"

namespace gesterr {
namespace {

using WriteLine = test::ReportFileTest;
using test::FaultyFiles;

TEST_F(WriteLine, EachLineIsItsTextAndCrLf) {
    WRITE_LINE(report, "abc");
    WRITE_LINE(report, "");
    WRITE_LINE(report, "é\x01"_cp);
    EXPECT_EQ(content("REPORT.TXT"), "abc\r\n\r\n\x82\x01\r\n");
    EXPECT_EQ(report.first_failure, 0);
}

// While the file error is set nothing is written; the first line that was
// not written whole is remembered even once a later operation has cleared
// the error and lines are written again.
TEST_F(WriteLine, ASetFileErrorSkipsTheLineAndIsRemembered) {
    WRITE_LINE(report, "one");
    dos::set_last_error(6);
    WRITE_LINE(report, "skipped");
    EXPECT_EQ(report.first_failure, 6);
    dos::set_last_error(0);
    WRITE_LINE(report, "two");
    dos::set_last_error(5);
    WRITE_LINE(report, "skipped too");
    dos::set_last_error(0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(report.first_failure, 6);
}

// A write that stores nothing sets the file error itself (29 on a full
// disk); one cut short (the disk filled up part way, the file-size limit)
// leaves it at 0, as DOS does, and still counts as write fault 29.
TEST_F(WriteLine, FullAndShortWritesAreFailures) {
    FaultyFiles faults;
    faults.fail_next(FaultyFiles::write_call, 29);
    WRITE_LINE(report, "lost");
    EXPECT_EQ(FERROR(), 29);
    EXPECT_EQ(report.first_failure, 29);
    EXPECT_EQ(content("REPORT.TXT"), "");

    ReportFile other{report.handle};
    dos::set_last_error(0);
    faults.fail_next(FaultyFiles::write_call, 0);
    WRITE_LINE(other, "0123456789 past the limit");
    EXPECT_EQ(FERROR(), 0);
    EXPECT_EQ(other.first_failure, 29);
    EXPECT_EQ(content("REPORT.TXT"), "0123456789 pa");
}

TEST_F(WriteLine, BannersByTitleLength) {
    write_banner(report, " Objet de l'erreur ");
    write_banner(report, " Bases de données "_cp);
    write_banner(report, " Mémoire "_cp);
    const std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::string(29, '-') + " Objet de l'erreur " + std::string(29, '-'));
    EXPECT_EQ(got[0].size(), 77u);
    EXPECT_EQ(got[1], std::string(30, '-') + " Bases de données "_cp + std::string(30, '-'));
    EXPECT_EQ(got[1].size(), 78u);
    EXPECT_EQ(got[2], std::string(34, '-') + " Mémoire "_cp + std::string(34, '-'));
}

// Banners for titles of every length from 0 to 80: an odd title gets as
// many dashes on each side as make 77 characters, an even one 78; a title
// of 77 characters or more is written alone.
TEST_F(WriteLine, BannersForTitlesOfEveryLength) {
    auto title_of = [](int len) {
        std::string t;
        for (int i = 0; i < len; ++i) t += i % 9 == 4 ? "é"_cp[0] : static_cast<char>('a' + i % 26);
        return t;
    };
    for (int len = 0; len <= 80; ++len) write_banner(report, title_of(len));
    const std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 81u);
    for (int len = 0; len <= 80; ++len) {
        const std::string title = title_of(len);
        const std::size_t whole = len >= 77 ? len : len % 2 == 1 ? 77 : 78;
        const std::string dashes((whole - len) / 2, '-');
        EXPECT_EQ(got[len], dashes + title + dashes) << "title of " << len;
        EXPECT_EQ(got[len].size(), whole) << "title of " << len;
    }
}

// A value copied into a line never ends it, nor hides what follows from a
// reader that stops at 1Ah or NUL: those bytes and CR and LF are written as
// their codes, every other byte as it is.
TEST_F(WriteLine, BytesThatEndOrHideALineAreWrittenAsTheirCodes) {
    struct Case {
        const char* what;
        std::string text, written;
    };
    const Case cases[] = {
        {"CR LF", "a\r\nb", "a\\x0D\\x0Ab"},
        {"a forged line", "x\r\n**** Fin du rapport *", "x\\x0D\\x0A**** Fin du rapport *"},
        {"end of file", "avant\x1A""apr\x8As", "avant\\x1A""apr\x8As"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"only those", std::string("\r\r\0\x1A\n", 5), "\\x0D\\x0D\\x00\\x1A\\x0A"},
        {"other control bytes and glyphs", "\x01\x09\x0B\x0C\x1B\x7F\x82\xB3\xFF\\x0D",
         "\x01\x09\x0B\x0C\x1B\x7F\x82\xB3\xFF\\x0D"},
    };
    std::string expected;
    for (const Case& c : cases) {
        WRITE_LINE(report, c.text);
        expected += c.written + "\r\n";
    }
    EXPECT_EQ(content("REPORT.TXT"), expected);
}

// The screen copy's cells are the screen's bytes, whatever they are.
TEST_F(WriteLine, ScreenCellsAreWrittenAsTheyAre) {
    const std::string cells("\r\n\x1A\x0D\xB3 ", 6);
    write_cells(report, cells);
    EXPECT_EQ(content("REPORT.TXT"), cells + "\r\n");
    dos::set_last_error(5);
    write_cells(report, "skipped");
    EXPECT_EQ(report.first_failure, 5);
    EXPECT_EQ(content("REPORT.TXT"), cells + "\r\n");
}

// A whole number is its digits under every setting; a fraction is what STR
// shows for it.
TEST_F(WriteLine, PlainNumbersUnderEverySetting) {
    struct Case {
        double n;
        const char* off;           // SET FIXED off
        const char* on_2;          // on, 2 decimals
        const char* on_0;          // on, 0 decimals
        const char* on_4;          // on, 4 decimals
    };
    const Case cases[] = {
        {42, "42", "42", "42", "42"},
        {-7, "-7", "-7", "-7", "-7"},
        {0, "0", "0", "0", "0"},
        {123456789012.0, "123456789012", "123456789012", "123456789012", "123456789012"},
        {1e20, "100000000000000000000", "100000000000000000000", "100000000000000000000", "100000000000000000000"},
        {1.5, "1.5", "1.50", "2", "1.5000"},
        {-1.25, "-1.25", "-1.25", "-1", "-1.2500"},
    };
    struct Setting {
        bool fixed;
        int decimals;
        const char* Case::*shown;
    };
    const Setting settings[] = {{false, 2, &Case::off}, {false, 4, &Case::off}, {true, 2, &Case::on_2},
                                {true, 0, &Case::on_0}, {true, 4, &Case::on_4}};
    for (const Setting& s : settings) {
        SET(_SET_FIXED, s.fixed);
        SET(_SET_DECIMALS, s.decimals);
        for (const Case& c : cases)
            EXPECT_EQ(plain_number(c.n), c.*s.shown) << c.n << (s.fixed ? " fixed, " : " not fixed, ") << s.decimals;
    }
}

TEST_F(WriteLine, Answers) {
    EXPECT_EQ(yes_no(true), "Oui");
    EXPECT_EQ(yes_no(false), "Non");
}

}  // namespace
}  // namespace gesterr
