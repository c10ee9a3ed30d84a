/*
 * Covers the text functions of the runtime: numbers and pictures turned into text, padding,
 * trimming, searching, comparing and the display form of a value. Most cases are tables of input
 * and expected text. Several results depend on the settings DECIMALS, FIXED, EXACT and DATEFORMAT,
 * so a test sets them before the call. The fixture starts from the default settings with no error
 * block, so an unexpected error is thrown and fails the test.
 */
#include <gtest/gtest.h>

#include "platform/rt/error.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"

namespace gesterr {
namespace {

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        reset_settings();
        ERRORBLOCK(Value());
    }
    void TearDown() override { ERRORBLOCK(Value()); }
};

TEST_F(Text, StrWidthsAndDecimals) {
    struct Case {
        double n;
        int width, decimals;  // -1: not given
        const char* text;
    };
    // Without a width the whole part takes ten places and the decimals are added after it, so 1.5
    // is twelve characters long; longer numbers widen the text. With a width the text may not
    // grow, and a number that does not fit turns into asterisks. 4503599627370497 is 2^52 + 1,
    // where doubles are 1 apart: rounding by adding 0.5 would give a number ending in 498.
    const Case cases[] = {
        {42, -1, -1, "        42"},
        {-42, -1, -1, "       -42"},
        {0, -1, -1, "         0"},
        {1.5, -1, -1, "         1.5"},  // the decimals the value carries
        {-1.005, -1, -1, "        -1.005"},
        {2.675, -1, -1, "         2.675"},
        {0.1 + 0.2, -1, -1, "         0.3"},
        {1.0 / 3, -1, -1, "         0.333333333333333"},
        {-0.000125, -1, -1, "        -0.000125"},
        {123456789.25, -1, -1, " 123456789.25"},
        {1e-20, -1, -1, "         0"},
        {12345678901.0, -1, -1, "12345678901"},
        {2147450880, -1, -1, "2147450880"},
        {500000000000000.0, -1, -1, "500000000000000"},  // large whole numbers stay whole
        {12345678901234.0, 20, 2, "   12345678901234.00"},
        {4503599627370497.0, 16, -1, "4503599627370497"},
        {2, 2, -1, " 2"},
        {10, 2, -1, "10"},
        {100, 2, -1, "**"},
        {3.7, 5, -1, "    4"},
        {-3.5, 5, -1, "   -4"},
        {3.14159, 6, 2, "  3.14"},
        {-0.004, 6, 2, "  0.00"},
        {1.5, 3, 2, "***"},
        {7, 0, -1, "         7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // -1 selects the call with fewer arguments, so the defaults of STR itself are tested and
        // not a width of -1.
        std::string got = c.width < 0      ? STR(c.n)
                          : c.decimals < 0 ? STR(c.n, c.width)
                                           : STR(c.n, c.width, c.decimals);
        EXPECT_EQ(got, c.text);
    }
}

TEST_F(Text, StrFollowsDecimalsAndFixedSettings) {
    SET(_SET_DECIMALS, 4);
    // DECIMALS has no effect here until FIXED is switched on below.
    EXPECT_EQ(STR(0.5), "         0.5");
    EXPECT_EQ(STR(5), "         5");
    SET(_SET_FIXED, true);
    EXPECT_EQ(STR(0.5), "         0.5000");
    EXPECT_EQ(STR(1.0 / 3), "         0.3333");
    EXPECT_EQ(STR(5), "         5.0000");
    SET(_SET_DECIMALS, 0);
    // Halves round away from zero: 2.5 gives 3, where rounding to even would give 2.
    EXPECT_EQ(STR(2.5), "         3");
}

TEST_F(Text, TransformPictures) {
    struct Case {
        Value v;
        const char* picture;
        const char* text;
    };
    // A separator stays blank until a digit stands before it, so 512 shows no stray marks. A minus
    // sign needs a place of its own: -5 fits "999", -123 does not. On overflow the asterisks
    // replace the digits and leave the separators. In a text picture a literal is inserted without
    // using up a character, so "abcd" under "!X-X" gives "Ab-c" and loses the d.
    const Case cases[] = {
        {1234567, "999 999 999", "  1 234 567"},
        {512, "999 999 999", "        512"},
        {0, "999 999 999", "          0"},
        {999999999, "999 999 999", "999 999 999"},
        {1000000000, "999 999 999", "*** *** ***"},
        {2147450880.0, "999 999 999", "*** *** ***"},
        {-5, "999", " -5"},
        {-123, "999", "***"},
        {1234.5, "9,999.99", "1,234.50"},
        {12.345, "9,999.99", "   12.35"},
        {0.5, ".99", ".50"},
        {12345678901234.0, "99999999999999.99", "12345678901234.00"},
        {0, "@Z 999", "   "},
        {42, "@B 9999", "42  "},
        {7, "", "         7"},
        {"abc", "@!", "ABC"},
        {"abcd", "!X-X", "Ab-c"},
        {"ab", "XXXX", "ab  "},
        {true, "Y", "Y"},
        {false, "", "F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(TRANSFORM(c.v, c.picture), c.text);
    }
}

TEST_F(Text, PaddingCentresRoundingDownAndCuts) {
    struct Case {
        const char* s;
        int n;
        const char *centre, *right, *left;
    };
    // When the blanks do not divide evenly, the extra one goes to the right: "ab" in 5 has one
    // before and two after. Cutting keeps the start of the text in all three functions, PADL
    // included.
    const Case cases[] = {
        {"ab", 5, " ab  ", "ab   ", "   ab"},
        {"ab", 6, "  ab  ", "ab    ", "    ab"},
        {"abc", 4, "abc ", "abc ", " abc"},
        {"abcdef", 3, "abc", "abc", "abc"},
        {"", 2, "  ", "  ", "  "},
        {"ab", 0, "", "", ""},
        {"ab", -1, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(PADC(c.s, c.n), c.centre);
        EXPECT_EQ(PADR(c.s, c.n), c.right);
        EXPECT_EQ(PADL(c.s, c.n), c.left);
    }
    // The title has 32 characters, so 44 blanks remain and 22 go to each side.
    EXPECT_EQ(PADC("RAPPORT DU GESTIONNAIRE D'ERREUR", 76),
              std::string(22, ' ') + "RAPPORT DU GESTIONNAIRE D'ERREUR" + std::string(22, ' '));
    EXPECT_EQ(PADR("x", 3, '.'), "x..");
}

TEST_F(Text, TrimmingRemovesOnlyBlanks) {
    EXPECT_EQ(LTRIM("  a b  "), "a b  ");
    EXPECT_EQ(RTRIM("  a b  "), "  a b");
    EXPECT_EQ(ALLTRIM("  a b  "), "a b");
    EXPECT_EQ(ALLTRIM("   "), "");
    EXPECT_EQ(ALLTRIM("\ta\t"), "\ta\t");
}

TEST_F(Text, SubstringsAndSearch) {
    EXPECT_EQ(SUBSTR("abcdef", 2, 3), "bcd");
    // Positions count from 1, and 0 is read as the first character.
    EXPECT_EQ(SUBSTR("abcdef", 0, 2), "ab");
    EXPECT_EQ(SUBSTR("abcdef", 5), "ef");
    EXPECT_EQ(SUBSTR("abcdef", -2), "ef");
    // A negative start counts back from the end and stops at the first character when it reaches
    // too far.
    EXPECT_EQ(SUBSTR("abc", -10), "abc");
    EXPECT_EQ(SUBSTR("abcdef", 7), "");
    EXPECT_EQ(SUBSTR("abcdef", 2, 0), "");
    EXPECT_EQ(SUBSTR("abcdef", 4, 100), "def");
    EXPECT_EQ(LEFT("abc", 2), "ab");
    EXPECT_EQ(LEFT("abc", 9), "abc");
    EXPECT_EQ(LEFT("abc", -1), "");
    EXPECT_EQ(RIGHT("abc", 2), "bc");
    EXPECT_EQ(RIGHT("abc", 9), "abc");
    // Search results count from 1 as well, which leaves 0 free to mean "not found"; an empty
    // search text is not found either.
    EXPECT_EQ(AT("\\", "C:\\APP\\DEMO"), 3);
    EXPECT_EQ(RAT("\\", "C:\\APP\\DEMO"), 7);
    EXPECT_EQ(AT("x", "abc"), 0);
    EXPECT_EQ(RAT("", "abc"), 0);
    // The search goes on after the inserted text. Looking at it again would find the "-" of "+-"
    // without end.
    EXPECT_EQ(STRTRAN("a-b-c", "-", "+-"), "a+-b+-c");
    // Matches do not overlap: the first two letters are replaced and the third is left alone.
    EXPECT_EQ(STRTRAN("aaa", "aa", "b"), "ba");
    EXPECT_EQ(STRTRAN("abc", "b"), "ac");
    EXPECT_EQ(STRTRAN("abc", ""), "abc");
    EXPECT_EQ(REPLICATE("* ", 3), "* * * ");
    EXPECT_EQ(REPLICATE("x", 0), "");
}

// The "=" operator: with EXACT off the right side is compared over its own
// length, so an empty right side equals anything; with EXACT on, trailing
// blanks aside, the texts are the same.
TEST_F(Text, TextEqualsFollowsTheExactSetting) {
    struct Case {
        const char *left, *right;
        bool loose, exact;
    };
    // The last pair shows that the loose comparison is not symmetric: "ab  " on the right is
    // longer than "ab" on the left, so it fails, although the texts are equal under EXACT.
    const Case cases[] = {
        {"C:\\DATA", "C:", true, false}, {"C:", "C:", true, true}, {"", "C:", false, false},
        {"C:", "", true, false},          {"", "", true, true},     {"D:", "C:", false, false},
        {"ab  ", "ab", true, true},       {"ab", "ab  ", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " = " + c.right);
        SET(_SET_EXACT, false);
        EXPECT_EQ(text_equals(c.left, c.right), c.loose);
        SET(_SET_EXACT, true);
        EXPECT_EQ(text_equals(c.left, c.right), c.exact);
    }
}

TEST_F(Text, CharactersAndNumbers) {
    // Letter case changes only for plain ASCII letters; a byte above 127 passes through untouched.
    EXPECT_EQ(UPPER("abz\x82"), "ABZ\x82");
    EXPECT_EQ(LOWER("ABZ\x90"), "abz\x90");
    EXPECT_EQ(CHR(65), "A");
    // Codes wrap at 256: 322 leaves 66, the letter B.
    EXPECT_EQ(CHR(256 + 66), "B");
    // The byte is read as unsigned; a signed char would give -55 instead of 201.
    EXPECT_EQ(ASC("\xC9x"), 0xC9);
    EXPECT_EQ(ASC(""), 0);
    EXPECT_EQ(VAL("  -12.5abc"), -12.5);
    // Reading stops at the first character that cannot continue the number, here the second point.
    EXPECT_EQ(VAL("3.2.1"), 3.2);
    EXPECT_EQ(VAL("x1"), 0);
    EXPECT_EQ(VAL(""), 0);
    EXPECT_EQ(SPACE(3), "   ");
    // A fraction is cut off, not rounded: 2.9 gives two blanks.
    EXPECT_EQ(SPACE(2.9), "  ");
    EXPECT_EQ(SPACE(-1), "");
    EXPECT_EQ(SPACE(65530).size(), 65530u);
}

TEST_F(Text, DisplayTextOfEveryKind) {
    // Set first because the display of a date goes through the current format.
    SET(_SET_DATEFORMAT, "dd/mm/yyyy");
    EXPECT_EQ(display_text(42), "        42");
    EXPECT_EQ(display_text(make_date(1991, 3, 21)), "21/03/1991");
    EXPECT_EQ(display_text(Date{}), "  /  /    ");
    EXPECT_EQ(display_text(true), "T");
    EXPECT_EQ(display_text(false), "F");
    EXPECT_EQ(display_text(Value()), "NIL");
    EXPECT_EQ(display_text("text"), "text");
    // An array is shown by a fixed mark and its elements are not listed.
    EXPECT_EQ(display_text(Value::array()), "{...}");
}

}  // namespace
}  // namespace gesterr
