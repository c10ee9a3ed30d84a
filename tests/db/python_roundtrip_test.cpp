// Files written here open in Debian's Python DBF modules (dbfread and dbf)
// with the same fields and values, and files written by the dbf module open
// here. The modules come with the packages python3-dbfread and python3-dbf.
#include <gtest/gtest.h>

#include "platform/rt/cp437.h"
#include "platform/rt/text.h"
#include "tests/db/db_test_support.h"
#include "tests/support/run_python.h"

namespace gesterr::test {
namespace {

// The script's printed output is compared as one string, so a change in field order, number format
// or line ends in either place fails the test.
TEST_F(TablesTest, OurTablesOpenInThePythonModules) {
    // The rows cover the edges: 99999 fills all five digits of QTE, and the second row has a blank
    // date and an empty memo.
    make_table("NOUS",
               {Value::array({"NOM", "C", 20, 0}), Value::array({"SOMME", "N", 10, 2}),
                Value::array({"QTE", "N", 5, 0}), Value::array({"NE", "D", 8, 0}),
                Value::array({"ACTIF", "L", 1, 0}), Value::array({"NOTES", "M", 10, 0})},
               {{"Éloïse Château"_cp, 1234.5, 12, make_date(1961, 4, 17), true, Memo{"ligne 1\r\nligne 2"}},
                {"Noël"_cp, -7.25, -3, Date{}, false, Memo{""}},
                {"Zoé"_cp, 0.0, 99999, make_date(2024, 2, 29), true, Memo{std::string(1500, 'x')}}});
    // Closed first, so that the script reads a finished file that this process no longer holds
    // open.
    DBCLOSEALL();
    int status = 0;
    std::string out = run_python("read", host("NOUS.DBF"), &status);
    ASSERT_EQ(status, 0) << out;
    // One line for the fields, then one per record. The raw strings keep \r\n as the escapes the
    // script prints; the blank date and the empty memo both come out as null.
    std::string expected =
        R"([["NOM", "C", 20, 0], ["SOMME", "N", 10, 2], ["QTE", "N", 5, 0], ["NE", "D", 8, 0], ["ACTIF", "L", 1, 0], ["NOTES", "M", 10, 0]])"
        "\n"
        R"(["Éloïse Château", 1234.5, 12, "1961-04-17", true, "ligne 1\r\nligne 2"])"
        "\n"
        R"(["Noël", -7.25, -3, null, false, null])"
        "\n"
        R"(["Zoé", 0.0, 99999, "2024-02-29", true, ")" +
        std::string(1500, 'x') + "\"]\n";
    EXPECT_EQ(out, expected);
}

// The expected values repeat what the script's "write" mode stores, so the two must change
// together.
TEST_F(TablesTest, PythonTablesOpenHere) {
    int status = 0;
    std::string out = run_python("write", host("EUX.DBF"), &status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_TRUE(__DBUSE(true, {}, dos("EUX"), {}, {}, false));
    EXPECT_EQ(LASTREC(), 3);
    EXPECT_EQ(FCOUNT(), 5);
    // Indexes count from 1: at(2) is the second field, and within it 1 is the name, 3 the width
    // and 4 the decimals.
    Value s = DBSTRUCT();
    EXPECT_EQ(s.at(2).at(1).text(), "SOMME");
    EXPECT_EQ(s.at(2).at(3).num(), 10);
    EXPECT_EQ(s.at(2).at(4).num(), 2);
    EXPECT_EQ(RTRIM(FIELDGET(1).text()), "Hélène"_cp);
    EXPECT_EQ(FIELDGET(2).num(), 1234.5);
    EXPECT_EQ(FIELDGET(3).date(), make_date(1961, 4, 17));
    EXPECT_TRUE(FIELDGET(4).logical());
    EXPECT_EQ(FIELDGET(5).text(), "ligne 1\r\nligne 2");
    DBSKIP();
    EXPECT_EQ(RTRIM(FIELDGET(1).text()), "Noël"_cp);
    EXPECT_EQ(FIELDGET(2).num(), -7.25);
    // Here a blank date reads as an empty Date and an empty memo as "", with no null.
    EXPECT_TRUE(FIELDGET(3).date().empty());
    EXPECT_FALSE(FIELDGET(4).logical());
    EXPECT_EQ(FIELDGET(5).text(), "");
    DBSKIP();
    EXPECT_EQ(FIELDGET(3).date(), make_date(2024, 2, 29));
    EXPECT_EQ(FIELDGET(5).text(), std::string(700, 'x'));
    // Moving on from the third and last record reaches the end of the file.
    DBSKIP();
    EXPECT_TRUE(DBEOF());
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace gesterr::test
