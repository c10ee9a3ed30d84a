#include <gtest/gtest.h>

#include <string>

#include "platform/dos/dos.h"
#include "platform/rt/cp437.h"
#include "tests/report/report_fixture.h"

namespace gesterr {
namespace {

using WriteLine = test::ReportFileTest;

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
// device); one cut short by the file-size limit leaves it at 0, as DOS does,
// and still counts as write fault 29. Run in a child, whose limit and
// signal setting stay its own.
TEST_F(WriteLine, FullAndShortWritesAreFailures) {
    const int full = FOPEN("C:\\dev\\full", 2);
    ASSERT_NE(full, -1);
    ReportFile device{full};
    WRITE_LINE(device, "lost");
    EXPECT_EQ(FERROR(), 29);
    EXPECT_EQ(device.first_failure, 29);
    FCLOSE(full);

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{10, 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        WRITE_LINE(report, "0123456789 past the limit");
        _exit(FERROR() == 0 ? report.first_failure : 100 + FERROR());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 29);
    EXPECT_EQ(content("REPORT.TXT"), "0123456789");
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

TEST_F(WriteLine, PlainNumbersAndAnswers) {
    EXPECT_EQ(plain_number(42), "42");
    EXPECT_EQ(plain_number(-7), "-7");
    EXPECT_EQ(plain_number(0), "0");
    EXPECT_EQ(plain_number(123456789012.0), "123456789012");
    EXPECT_EQ(yes_no(true), "Oui");
    EXPECT_EQ(yes_no(false), "Non");
}

}  // namespace
}  // namespace gesterr
