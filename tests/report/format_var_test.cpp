/*
 * Checks how FORMAT_VAR turns a value of any type into the short text shown in the report. The
 * tests are tables of a value and its expected text, run under chosen settings for date format,
 * fixed notation and decimals. Those settings belong to the run time and not to the call, so the
 * fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/rt/cp437.h"
#include "platform/rt/settings.h"
#include "platform/startup.h"
#include "platform/rt/text.h"
#include "report/format_var.h"

namespace gesterr {
namespace {

// The reset runs on both sides: before, so a test starts from known settings, and after, so that
// its own changes do not reach the next one.
class FormatVar : public ::testing::Test {
protected:
    void SetUp() override { reset_for_test(); }
    void TearDown() override { reset_for_test(); }
};

// The alphabet starts again after z, so 27 letters end in "za". Changing letters show exactly
// where a text was cut, which a run of one letter would not.
std::string letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

TEST_F(FormatVar, EveryTypeAndTheLengthLimits) {
    SET(_SET_DATEFORMAT, "dd/mm/yyyy");
    struct Case {
        const char* what;
        Value value;
        // Passed as the second argument. It decides how NIL reads: "NIL" alone when true, the
        // longer wording for a faulty argument when false.
        bool inspected;
        std::string text;
    };
    const Value block = Value::block([](std::span<Value>) { return Value(); });
    const Value object = Value(ObjectRef(std::make_shared<DataObject>("GET", Array{1, 2})));
    // A cut text keeps the limit as its width: 31 characters become 27 plus three dots, 30 in all,
    // and a memo of 27 becomes 23 plus dots, 26 in all. The number in front is still the real
    // length. The text with control characters needs explicit lengths, 6 and 17, because a zero
    // byte inside would otherwise end the literal early.
    const Case cases[] = {
        {"array: first level only", Value::array({1, Value::array({1, 2, 3}), "x"}), false,
         "Tableau de 3 éléments"_cp},
        {"empty array", Value::array(), true, "Tableau de 0 éléments"_cp},
        {"block", block, false, "Code block"},
        {"text of 30: whole", letters(30), false, "Car. (30) '" + letters(30) + "'"},
        {"text of 31: 27 and dots", letters(31), false, "Car. (31) '" + letters(27) + "...'"},
        {"empty text", "", false, "Car. (0) ''"},
        {"control characters as they are: the writer shows them", std::string("a\r\n\x01\0b", 6), false,
         std::string("Car. (6) 'a\r\n\x01\0b'", 17)},
        {"date, 20th century", make_date(1991, 3, 21), false, "Date (21/03/1991)"},
        {"date, 21st century", make_date(2026, 12, 24), true, "Date (24/12/2026)"},
        {"empty date", Date{}, false, "Date (  /  /    )"},
        {"true", true, false, "Logique (Oui)"},
        {"false", false, true, "Logique (Non)"},
        {"memo of 26: whole", Memo{letters(26)}, false, "Memo de 26 car. (" + letters(26) + ")"},
        {"memo of 27: 23 and dots", Memo{letters(27)}, false, "Memo de 27 car. (" + letters(23) + "...)"},
        {"empty memo", Memo{""}, false, "Memo de 0 car. ()"},
        {"whole number", 42, false, "Numérique (42)"_cp},
        {"negative number", -7, false, "Numérique (-7)"_cp},
        {"fraction: the decimals it carries", 1.5, true, "Numérique (1.5)"_cp},
        {"object", object, true, "Objet"},
        {"NIL argument", Value(), false, "NIL ou non valable pour l'opérateur"_cp},
        {"NIL slot or setting", Value(), true, "NIL"},
    };
    for (const Case& c : cases) EXPECT_EQ(FORMAT_VAR(c.value, c.inspected), c.text) << c.what;
}

// Lengths, counts and whole values are digits whatever SET FIXED and SET
// DECIMALS say; a fraction shows what STR shows for it.
TEST_F(FormatVar, WholeNumbersUnderEverySetting) {
    struct Case {
        const char* what;
        Value value;
        std::string off, on;  // SET FIXED off; on with 3 decimals
    };
    const Case cases[] = {
        {"element count", Value::array({1, 2, 3}), "Tableau de 3 éléments"_cp, "Tableau de 3 éléments"_cp},
        {"text length", "abc", "Car. (3) 'abc'", "Car. (3) 'abc'"},
        {"memo length", Memo{"abcd"}, "Memo de 4 car. (abcd)", "Memo de 4 car. (abcd)"},
        {"whole value", 100000, "Numérique (100000)"_cp, "Numérique (100000)"_cp},
        {"negative whole value", -12, "Numérique (-12)"_cp, "Numérique (-12)"_cp},
        {"fraction", 1.5, "Numérique (1.5)"_cp, "Numérique (1.500)"_cp},
    };
    // Decimals are 3 in both passes, so the difference comes from SET FIXED alone: 1.5 stays "1.5"
    // when it is off and becomes "1.500" when it is on, while 100000 never gains a decimal point.
    for (const bool fixed : {false, true}) {
        SET(_SET_FIXED, fixed);
        SET(_SET_DECIMALS, 3);
        for (const Case& c : cases)
            EXPECT_EQ(FORMAT_VAR(c.value, true), fixed ? c.on : c.off) << c.what << (fixed ? ", fixed" : "");
    }
}

// An empty date keeps the separators and puts blanks for the digits, so its width follows the
// format too: two blanks for the year here, four with "yyyy".
TEST_F(FormatVar, DatesFollowTheFormatInForce) {
    SET(_SET_DATEFORMAT, "dd/mm/yy");
    EXPECT_EQ(FORMAT_VAR(make_date(1991, 3, 21), false), "Date (21/03/91)");
    EXPECT_EQ(FORMAT_VAR(make_date(2005, 1, 2), false), "Date (02/01/05)");
    EXPECT_EQ(FORMAT_VAR(Date{}, false), "Date (  /  /  )");
}

}  // namespace
}  // namespace gesterr
