/*
 * Checks the table of numbered settings behind SET: the starting values, the answer with the
 * previous value, the refusal of a value of another kind, and the limits on numbers. SETCANCEL and
 * __SETCENTU are seen to work on entries of that same table. The table is shared by the whole
 * process, so the fixture resets it both before and after a test.
 */
#include <gtest/gtest.h>

#include "platform/rt/settings.h"

namespace gesterr {
namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override { reset_settings(); }
    void TearDown() override { reset_settings(); }
};

TEST_F(Settings, AllThirtySevenStartWithTheirDefaults) {
    struct Case {
        int n;
        const char* name;
        Value start;
    };
    const Case cases[] = {
        {1, "EXACT", false},       {2, "FIXED", false},        {3, "DECIMALS", 2},
        {4, "DATEFORMAT", "mm/dd/yy"}, {5, "EPOCH", 1900},     {6, "PATH", ""},
        {7, "DEFAULT", ""},        {8, "EXCLUSIVE", true},     {9, "SOFTSEEK", false},
        {10, "UNIQUE", false},     {11, "DELETED", false},     {12, "CANCEL", true},
        {13, "DEBUG", false},      {14, "TYPEAHEAD", 50},      {15, "COLOR", "W/N,N/W,N,N,N/W"},
        {16, "CURSOR", 1},         {17, "CONSOLE", true},      {18, "ALTERNATE", false},
        {19, "ALTFILE", ""},       {20, "DEVICE", "SCREEN"},   {21, "EXTRA", false},
        {22, "EXTRAFILE", ""},     {23, "PRINTER", false},     {24, "PRINTFILE", ""},
        {25, "MARGIN", 0},         {26, "BELL", false},        {27, "CONFIRM", false},
        {28, "ESCAPE", true},      {29, "INSERT", false},      {30, "EXIT", false},
        {31, "INTENSITY", true},   {32, "SCOREBOARD", true},   {33, "DELIMITERS", false},
        {34, "DELIMCHARS", "::"},  {35, "WRAP", false},        {36, "MESSAGE", 0},
        {37, "MCENTER", false},
    };
    // Ties the rows to the number of settings, so a setting added without a row here fails the
    // test.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(_SET_COUNT));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(set_name(c.n), c.name);
        // The comparison covers the kind as well as the content: a number would not pass for a
        // text that looks the same.
        EXPECT_TRUE(SET(c.n).exactly_equals(c.start));
    }
    // Callers may use the plain number or the constant, so the two must stay in step.
    EXPECT_EQ(_SET_MCENTER, 37);
    EXPECT_EQ(_SET_DEVICE, 20);
}

TEST_F(Settings, SetReturnsThePreviousValueAndKeepsTheKind) {
    // The answer is the value in force before the call; the new one shows only in the next read.
    EXPECT_EQ(SET(_SET_DEVICE, "PRINTER").text(), "SCREEN");
    EXPECT_EQ(SET(_SET_DEVICE).text(), "PRINTER");
    // Another kind is refused; the answer is still the value in force.
    EXPECT_EQ(SET(_SET_DEVICE, 5).text(), "PRINTER");
    EXPECT_EQ(SET(_SET_DEVICE).text(), "PRINTER");
    // Nil is another kind too: it neither clears the setting nor resets it, and the answer is the
    // value that stays.
    EXPECT_TRUE(SET(_SET_EXACT, Value()).is_logical());
    EXPECT_FALSE(SET(_SET_EXACT).logical());
    // A text is not converted to a number, so "4" leaves the 2 in place.
    EXPECT_EQ(SET(_SET_DECIMALS, "4").num(), 2);
    // A reference answers for what it holds.
    SET(_SET_EXACT, Value::reference(true));
    EXPECT_FALSE(SET(_SET_EXACT).is_reference());
    EXPECT_TRUE(SET(_SET_EXACT).logical());
}

TEST_F(Settings, NumbersAreBroughtIntoTheirRange) {
    // A number out of range is moved to the nearest limit and stored, not refused: 5000 becomes
    // 4096 and -3 becomes 0.
    SET(_SET_TYPEAHEAD, 5000);
    EXPECT_EQ(SET(_SET_TYPEAHEAD).num(), 4096);
    SET(_SET_TYPEAHEAD, -3);
    EXPECT_EQ(SET(_SET_TYPEAHEAD).num(), 0);
    SET(_SET_CURSOR, 9);
    EXPECT_EQ(SET(_SET_CURSOR).num(), 4);
    // Inside its range a number is kept as given.
    SET(_SET_EPOCH, 1950);
    EXPECT_EQ(SET(_SET_EPOCH).num(), 1950);
}

TEST_F(Settings, NumbersOutsideOneToThirtySevenGiveNil) {
    EXPECT_TRUE(SET(0).is_nil());
    // 38 is one past the last setting. Reading and writing both answer nil there, so a bad number
    // does no harm beyond the empty answer.
    EXPECT_TRUE(SET(38).is_nil());
    EXPECT_TRUE(SET(38, true).is_nil());
    EXPECT_TRUE(SET(-1, 1).is_nil());
    EXPECT_EQ(set_name(0), "");
    EXPECT_EQ(set_name(38), "");
}

TEST_F(Settings, SetcancelReturnsThePreviousSetting) {
    EXPECT_TRUE(SETCANCEL());
    // Still true, since this call reports the setting it replaces; the false shows in the line
    // after it.
    EXPECT_TRUE(SETCANCEL(false));
    EXPECT_FALSE(SETCANCEL());
    EXPECT_FALSE(SET(_SET_CANCEL).logical());
    EXPECT_FALSE(SETCANCEL(true));
    EXPECT_TRUE(SETCANCEL());
}

TEST_F(Settings, CenturyWidensAndNarrowsTheYear) {
    EXPECT_FALSE(__SETCENTU());
    EXPECT_FALSE(__SETCENTU(true));
    EXPECT_EQ(SET(_SET_DATEFORMAT).text(), "mm/dd/yyyy");
    EXPECT_TRUE(__SETCENTU());
    // Switching on what is already on must not widen the year again: yyyy stays yyyy.
    EXPECT_TRUE(__SETCENTU(true));
    EXPECT_EQ(SET(_SET_DATEFORMAT).text(), "mm/dd/yyyy");
    EXPECT_TRUE(__SETCENTU(false));
    EXPECT_EQ(SET(_SET_DATEFORMAT).text(), "mm/dd/yy");

    // The century is read from the format in any letter case.
    SET(_SET_DATEFORMAT, "DD.MM.YYYY");
    EXPECT_TRUE(__SETCENTU());
    // Only the year changes its width; the separators, the order and the letter case of the format
    // are kept.
    __SETCENTU(false);
    EXPECT_EQ(SET(_SET_DATEFORMAT).text(), "DD.MM.YY");
    __SETCENTU(true);
    EXPECT_EQ(SET(_SET_DATEFORMAT).text(), "DD.MM.YYYY");
}

TEST_F(Settings, ResetGoesBackToTheDefaults) {
    // One text and one number are changed, so the reset is seen to restore both kinds.
    SET(_SET_COLOR, "W+/B");
    SET(_SET_EPOCH, 1980);
    reset_settings();
    EXPECT_EQ(SET(_SET_COLOR).text(), "W/N,N/W,N,N,N/W");
    EXPECT_EQ(SET(_SET_EPOCH).num(), 1900);
}

}  // namespace
}  // namespace gesterr
