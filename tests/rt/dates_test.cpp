/*
 * Pins down the date values of the runtime: day numbers built from year, month and day and split
 * back again, their text under the current SET values, and the clock that DATE and TIME read. Bad
 * parts and bad text are expected to give an empty Date, not an exception. The settings and the
 * fixed clock outlive a single call, so the fixture resets the settings before a test and releases
 * the clock after it.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/rt/settings.h"
#include "platform/rt/text.h"

namespace gesterr {
namespace {

class Dates : public ::testing::Test {
protected:
    void SetUp() override { reset_settings(); }
    void TearDown() override { set_fixed_clock(-1); }
};

TEST_F(Dates, JulianDayNumbers) {
    // This number is the day count of the Unix epoch; the clock test below subtracts it to turn a
    // date into seconds since 1970.
    EXPECT_EQ(make_date(1970, 1, 1).julian, 2440588);
    EXPECT_EQ(make_date(2000, 1, 1).julian, 2451545);
    // The first day that has a number; 1721425, one day earlier, must have no parts in the
    // split_date checks below.
    EXPECT_EQ(make_date(1, 1, 1).julian, 1721426);
    EXPECT_FALSE(make_date(2000, 2, 29).empty());
    // 1900 divides by 100 but not by 400, so unlike 2000 it has no 29 February.
    EXPECT_TRUE(make_date(1900, 2, 29).empty());
    EXPECT_TRUE(make_date(1991, 4, 31).empty());
    EXPECT_TRUE(make_date(1991, 13, 1).empty());
    EXPECT_TRUE(make_date(0, 1, 1).empty());
    EXPECT_TRUE(make_date(10000, 1, 1).empty());
    // Every day of four centuries comes back as it went in, one after another.
    std::int32_t previous = make_date(1899, 12, 31).julian;
    // The loops offer 31 days for each month and rely on make_date to refuse those that do not
    // exist. 400 years are one full Gregorian leap cycle, 146,097 days, so each leap rule is met.
    for (int y = 1900; y < 2300; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d) {
                Date date = make_date(y, m, d);
                if (date.empty()) continue;
                ASSERT_EQ(date.julian, previous + 1) << y << "-" << m << "-" << d;
                previous = date.julian;
                int yy, mm, dd;
                split_date(date, yy, mm, dd);
                // Packing the parts into one number, 19910321 for 21 March 1991, checks all three
                // in one comparison.
                ASSERT_EQ(yy * 10000 + mm * 100 + dd, y * 10000 + m * 100 + d);
            }
    // The empty date and days outside the calendar have no parts.
    for (std::int32_t julian : {0, 1721425, 5373485, -5, INT32_MAX, INT32_MIN}) {
        // Starting from 1 proves that split_date writes the zeros itself: parts left untouched
        // would add up to 3.
        int y = 1, m = 1, d = 1;
        split_date(Date{julian}, y, m, d);
        EXPECT_EQ(y + m + d, 0) << julian;
    }
    int y, m, d;
    split_date(make_date(9999, 12, 31), y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 99991231);
}

TEST_F(Dates, DtocFollowsTheDateFormat) {
    struct Case {
        const char* format;
        Date date;
        const char* text;
    };
    // A two-digit year drops the century, so 1900 prints as 00. An empty date keeps the separators
    // and puts a blank for each digit, which keeps the width of a column.
    const Case cases[] = {
        {"mm/dd/yy", make_date(1991, 3, 21), "03/21/91"},
        {"mm/dd/yy", make_date(2005, 1, 2), "01/02/05"},
        {"mm/dd/yy", make_date(1900, 12, 31), "12/31/00"},
        {"dd/mm/yyyy", make_date(1991, 3, 21), "21/03/1991"},
        {"dd/mm/yyyy", make_date(2024, 11, 5), "05/11/2024"},
        {"DD.MM.YYYY", make_date(812, 7, 4), "04.07.0812"},
        {"yyyy-mm-dd", make_date(1991, 3, 21), "1991-03-21"},
        {"mm/dd/yy", Date{}, "  /  /  "},
        {"dd/mm/yyyy", Date{}, "  /  /    "},
        {"dd/mm/yyyy", Date{INT32_MAX}, "  /  /    "},  // past the calendar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SET(_SET_DATEFORMAT, c.format);
        EXPECT_EQ(DTOC(c.date), c.text);
    }
}

TEST_F(Dates, CtodReadsTheFormatsOrderUnderTheEpoch) {
    struct Case {
        const char* format;
        int epoch;
        const char* text;
        Date date;
    };
    // A two-digit year falls into the hundred years that begin at the epoch: under 1950, 50 is
    // 1950 and 49 is 2049. The number of digits typed decides this, not the format or the value,
    // so "0091" stays the year 91 and "3/21/1991" is read under a yy format.
    const Case cases[] = {
        {"mm/dd/yy", 1900, "03/21/91", make_date(1991, 3, 21)},
        {"mm/dd/yy", 1900, "01/02/05", make_date(1905, 1, 2)},
        {"mm/dd/yy", 1950, "01/02/05", make_date(2005, 1, 2)},
        {"mm/dd/yy", 1950, "01/02/50", make_date(1950, 1, 2)},
        {"mm/dd/yy", 1950, "01/02/49", make_date(2049, 1, 2)},
        {"mm/dd/yy", 1900, "3/21/1991", make_date(1991, 3, 21)},
        {"dd/mm/yyyy", 1900, "21/03/1991", make_date(1991, 3, 21)},
        {"dd/mm/yyyy", 1900, "21/03/0091", make_date(91, 3, 21)},
        {"yyyy-mm-dd", 1900, "1991-03-21", make_date(1991, 3, 21)},
        {"mm/dd/yy", 1900, "  /  /  ", Date{}},
        {"mm/dd/yy", 1900, "", Date{}},
        {"mm/dd/yy", 1900, "02/30/91", Date{}},
        {"mm/dd/yy", 1900, "03/21", Date{}},
        {"mm/dd/yy", 1900, "03/21/123456", Date{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SET(_SET_DATEFORMAT, c.format);
        SET(_SET_EPOCH, c.epoch);
        EXPECT_EQ(CTOD(c.text), c.date);
    }
}

TEST_F(Dates, DtosAndStod) {
    EXPECT_EQ(DTOS(make_date(1991, 3, 21)), "19910321");
    // Eight blanks keep the fixed width of the text, and STOD reads them back as an empty date.
    EXPECT_EQ(DTOS(Date{}), "        ");
    EXPECT_EQ(DTOS(Date{-1}), "        ");
    EXPECT_EQ(STOD("19910321"), make_date(1991, 3, 21));
    EXPECT_TRUE(STOD("        ").empty());
    EXPECT_TRUE(STOD("19910230").empty());
    EXPECT_TRUE(STOD("1991032").empty());
    EXPECT_TRUE(STOD("199103211").empty());
}

TEST_F(Dates, FixedClockGivesOneMomentForTheWholeRun) {
    ASSERT_TRUE(set_fixed_clock("1991-03-21 14:05:09"));
    EXPECT_EQ(DATE(), make_date(1991, 3, 21));
    EXPECT_EQ(TIME(), "14:05:09");

    // Days since 1970 times 86,400, plus the time of day: 11,016 days and 86,398 seconds give
    // 951,868,798. The LL suffix makes the product 64 bits wide.
    long long seconds = (make_date(2000, 2, 29).julian - 2440588LL) * 86400 + 23 * 3600 + 59 * 60 + 58;
    set_fixed_clock(seconds);
    EXPECT_EQ(DATE(), make_date(2000, 2, 29));
    EXPECT_EQ(TIME(), "23:59:58");

    for (const char* bad : {"1991-02-30 00:00:00", "1991-03-21T14:05:09", "1991-03-21 24:00:00",
                            "1991-03-21 14:05", "91-03-21 14:05:09"})
        EXPECT_FALSE(set_fixed_clock(std::string_view(bad))) << bad;
    // A refused text leaves the moment fixed before it in force.
    EXPECT_EQ(DATE(), make_date(2000, 2, 29));

    set_fixed_clock(-1);
    int y, m, d;
    split_date(DATE(), y, m, d);
    EXPECT_GE(y, 2020);
    std::string t = TIME();
    // The size is asserted first because the next lines index into the text.
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[2], ':');
    EXPECT_EQ(t[5], ':');
}

}  // namespace
}  // namespace gesterr
