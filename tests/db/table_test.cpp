/*
 * Tests how tables are created, stored, opened and moved through, using the Clipper-style calls on
 * real files. A test usually builds a table with make_table, which leaves it open, then closes and
 * reopens it so that the checks read what reached the disk; two tests look at or alter the raw
 * bytes instead. Refused operations return normally and leave their error in the fixture's errors
 * list, so a test has to clear that list before it counts the next error. The work areas, the
 * selected area and SET DELETED are shared state: the checks depend on the order of the calls
 * before them.
 */
#include <gtest/gtest.h>

#include "platform/db/workarea.h"
#include "platform/rt/cp437.h"
#include "platform/rt/text.h"
#include "tests/db/db_test_support.h"

namespace gesterr::test {
namespace {

// A row is name, type, length and decimals, in the order in which DBSTRUCT gives them back.
Array people_structure() {
    return {Value::array({"NOM", "C", 12, 0}), Value::array({"SOMME", "N", 10, 2}),
            Value::array({"NE", "D", 8, 0}), Value::array({"ACTIF", "L", 1, 0}),
            Value::array({"NOTES", "M", 10, 0})};
}

TEST_F(TablesTest, EveryFieldTypeSurvivesCloseAndReopen) {
    // The second row holds the values easiest to lose: a negative number, an empty date, a false
    // logical and an empty memo.
    make_table("GENS", people_structure(),
               {{"Hélène"_cp, 1234.5, make_date(1961, 4, 17), true, Memo{"ligne 1\r\nligne 2"}},
                {"Noël"_cp, -7.25, Date{}, false, Memo{""}}});
    DBCLOSEALL();
    ASSERT_TRUE(__DBUSE(true, {}, dos("gens"), {}, {}, false));
    EXPECT_EQ(ALIAS(), "GENS");
    EXPECT_EQ(LASTREC(), 2);
    // The leading 1 is the delete flag, which comes before the fields, so a record takes 42 bytes.
    // The memo counts for 10 however long its text is.
    EXPECT_EQ(RECSIZE(), 1 + 12 + 10 + 8 + 1 + 10);
    EXPECT_EQ(FCOUNT(), 5);
    EXPECT_EQ(LUPDATE(), DATE());
    EXPECT_EQ(RECNO(), 1);
    // Texts come back padded to the field's width: six letters and six blanks make 12, provided an
    // accented letter is a single byte.
    EXPECT_EQ(FIELDGET(1).text(), "Hélène      "_cp);
    EXPECT_EQ(FIELDGET(2).num(), 1234.5);
    EXPECT_EQ(FIELDGET(3).date(), make_date(1961, 4, 17));
    EXPECT_TRUE(FIELDGET(4).logical());
    EXPECT_EQ(FIELDGET(5).type(), 'M');
    EXPECT_EQ(FIELDGET(5).text(), "ligne 1\r\nligne 2");
    DBSKIP();
    EXPECT_EQ(FIELDGET(2).num(), -7.25);
    EXPECT_TRUE(FIELDGET(3).date().empty());
    EXPECT_FALSE(FIELDGET(4).logical());
    EXPECT_EQ(FIELDGET(5).text(), "");
    EXPECT_TRUE(errors.empty());

    Value s = DBSTRUCT();
    ASSERT_EQ(LEN(s), 5u);
    EXPECT_EQ(s.at(2).at(1).text(), "SOMME");
    EXPECT_EQ(s.at(2).at(2).text(), "N");
    EXPECT_EQ(s.at(2).at(3).num(), 10);
    EXPECT_EQ(s.at(2).at(4).num(), 2);
    EXPECT_EQ(s.at(5).at(3).num(), 10);
}

// The worked example of the format: two fields, two records, the second
// deleted; only the date bytes depend on the day.
TEST_F(TablesTest, WrittenFileHasTheDocumentedLayout) {
    make_table("EX", {Value::array({"NAME", "C", 10, 0}), Value::array({"AMT", "N", 8, 2})},
               {{"ALPHA", 123.45}, {"BRAVO", -7.5}});
    // make_table leaves the last record current, so this marks BRAVO: its record starts with an
    // asterisk below, ALPHA's with a blank.
    DBDELETE();
    DBCLOSEALL();
    auto b = read_file(host("EX.DBF"));
    // 136 is a header of 97 bytes (32 fixed, two descriptors of 32, one end byte), two records of
    // 19 (1 + 10 + 8) and the final 1Ah.
    ASSERT_EQ(b.size(), 136u);
    int y, m, d;
    split_date(DATE(), y, m, d);
    std::string expected("\x03", 1);
    expected += {static_cast<char>(y - 1900), static_cast<char>(m), static_cast<char>(d)};
    // The explicit lengths are needed because a literal holding zero bytes would otherwise stop at
    // the first one. The numbers are little-endian: 2 records, 61h = 97 bytes of header, 13h = 19
    // bytes a record. The padding then brings the fixed part to 32 bytes.
    expected += std::string("\x02\0\0\0\x61\0\x13\0", 8) + std::string(17, '\0') + '\x01' + std::string(2, '\0');
    // A descriptor is 32 bytes: 18 here (the name zero-filled to 11, the type, four zeros, length,
    // decimals) and 14 more zeros.
    expected += std::string("NAME\0\0\0\0\0\0\0C\0\0\0\0\x0A\0", 18) + std::string(14, '\0');
    expected += std::string("AMT\0\0\0\0\0\0\0\0N\0\0\0\0\x08\x02", 18) + std::string(14, '\0');
    expected += "\x0D ALPHA       123.45*BRAVO        -7.50\x1A";
    EXPECT_EQ(std::string(b.begin(), b.end()), expected);
}

// Some writers keep field names in lower case; they are found in any case.
TEST_F(TablesTest, LowerCaseFieldNamesAreReadInUpperCase) {
    make_table("MINUS", {Value::array({"NOM", "C", 5, 0})}, {{"abc"}});
    DBCLOSEALL();
    auto b = read_file(host("MINUS.DBF"));
    // The first descriptor follows the 32 fixed bytes and begins with the field's name, so only
    // the letter case of NOM changes.
    std::copy_n("nom", 3, b.begin() + 32);
    write_file(host("MINUS.DBF"), b);
    ASSERT_TRUE(__DBUSE(true, {}, dos("MINUS"), {}, {}, false));
    EXPECT_EQ(DBSTRUCT().at(1).at(1).text(), "NOM");
    EXPECT_EQ(FIELDPOS("Nom"), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(TablesTest, OpensInTheLowestFreeAreaAndQueriesInAnother) {
    make_table("UN", {Value::array({"A", "N", 3, 0})}, {{1}, {2}, {3}});
    make_table("DEUX", {Value::array({"B", "C", 5, 0})}, {{"x"}});
    EXPECT_EQ(SELECT(), 2);
    EXPECT_EQ(SELECT("un"), 1);
    // Area 1 is freed and area 2 selected again, so that the open has to pick the lowest free
    // area, not the selected one or the next one up.
    DBSELECTAREA(1);
    DBCLOSEAREA();
    DBSELECTAREA(2);
    ASSERT_TRUE(__DBUSE(true, {}, dos("UN.DBF"), "AUTRE", {}, true));
    EXPECT_EQ(SELECT(), 1);
    EXPECT_EQ(ALIAS(1), "AUTRE");
    // Area 1 goes to record 3, a number that DEUX with its single record can't give, so the answer
    // below shows which area was asked.
    DBGOBOTTOM();
    DBSELECTAREA(2);
    EXPECT_EQ(in_area("autre", [] { return RECNO(); }), 3);
    EXPECT_EQ(in_area(1, [] { return ALIAS(); }), "AUTRE");
    EXPECT_EQ(SELECT(), 2);

    // An alias in use, in any letter case, is refused: the new area stays
    // unused and the old one keeps its table.
    DBCREATE(dos("TROIS"), Value::array({Value::array({"C", "C", 2, 0})}));
    // TROIS exists, so the alias alone causes the refusal. No host call failed, hence EG_OPEN with
    // an OSCODE of 0.
    EXPECT_FALSE(__DBUSE(true, {}, dos("TROIS"), "autre", {}, false));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GENCODE, EG_OPEN);
    EXPECT_EQ(errors[0]->OSCODE, 0);
    // The refused open has still moved the selection to the new, unused area, which is why area 2
    // is selected again further down.
    EXPECT_EQ(ALIAS(), "");
    EXPECT_EQ(SELECT("AUTRE"), 1);
    EXPECT_EQ(in_area(1, [] { return LASTREC(); }), 3);
    errors.clear();
    DBSELECTAREA(2);

    // An unused area answers every query with an empty value.
    in_area(7, [] {
        EXPECT_EQ(ALIAS(), "");
        EXPECT_EQ(RECNO(), 0);
        EXPECT_EQ(LASTREC(), 0);
        EXPECT_FALSE(DBEOF() || BOF() || FOUND() || DELETED());
        EXPECT_EQ(DBFILTER(), "");
        EXPECT_EQ(INDEXORD(), 0);
        EXPECT_EQ(LEN(DBSTRUCT()), 0u);
    });
    EXPECT_TRUE(errors.empty());
    in_area("NULLEPART", [] { return RECNO(); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GENCODE, EG_NOALIAS);
    EXPECT_EQ(SELECT(), 2);

    // An error block that leaves by BREAK leaves the selection as it was.
    ERRORBLOCK(Value::block([](std::span<Value>) -> Value { BREAK(); }));
    // BREAK leaves in_area by unwinding, not by returning, so the selection has to be put back on
    // that path too. The empty handler just ends the BREAK here.
    BEGIN_SEQUENCE([] { in_area("NULLEPART", [] { return RECNO(); }); }, [](Value) {});
    EXPECT_EQ(SELECT(), 2);
}

// Records 1 to 6 hold 1 to 6; the filter keeps the even ones and record 4
// is deleted.
class Movement : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        make_table("NUM", {Value::array({"N", "N", 3, 0})}, {{1}, {2}, {3}, {4}, {5}, {6}});
        DBGOTO(4);
        DBDELETE();
        // The block reads the field of whichever record is current when it is called. It lets 2, 4
        // and 6 through; with SET DELETED on, only 2 and 6 remain.
        __DBSETFIL(Value::block([](std::span<Value>) -> Value {
                       return static_cast<int>(FIELDGET(1).num()) % 2 == 0;
                   }),
                   "N % 2 == 0");
    }
};

TEST_F(Movement, HonoursTheFilterAndTheDeletedSetting) {
    struct Step {
        std::function<void()> move;
        int recno;
        bool eof, bof;
    };
    // The steps form one walk, each starting where the last one ended, so they can't be reordered.
    // From 4, DBSKIP(2) passes 6 and ends at 7, one past the last record; DBSKIP(-10) stops at 2,
    // the first visible record, and sets BOF. DBGOTO ignores the filter and reaches 3, while
    // DBGOTO(0) goes to the end position. Once SET DELETED is on, the skip from 2 passes over 4 to
    // 6.
    const Step steps[] = {
        {[] { DBGOTOP(); }, 2, false, false},     {[] { DBSKIP(); }, 4, false, false},
        {[] { DBSKIP(2); }, 7, true, false},      {[] { DBSKIP(); }, 7, true, false},
        {[] { DBSKIP(-1); }, 6, false, false},    {[] { DBSKIP(-10); }, 2, false, true},
        {[] { DBGOBOTTOM(); }, 6, false, false},  {[] { DBGOTO(3); }, 3, false, false},
        {[] { DBGOTO(0); }, 7, true, false},      {[] { SET(_SET_DELETED, true); DBGOTOP(); DBSKIP(); }, 6, false, false},
        {[] { DBSKIP(-1); }, 2, false, false},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        steps[i].move();
        EXPECT_EQ(RECNO(), steps[i].recno) << "step " << i;
        EXPECT_EQ(DBEOF(), steps[i].eof) << "step " << i;
        EXPECT_EQ(BOF(), steps[i].bof) << "step " << i;
    }
    EXPECT_EQ(DBFILTER(), "N % 2 == 0");
}

TEST_F(Movement, NothingVisibleLeavesBothEnds) {
    __DBSETFIL(Value::block([](std::span<Value>) -> Value { return false; }), ".F.");
    for (auto move : {DBGOTOP, DBGOBOTTOM}) {
        move();
        EXPECT_EQ(RECNO(), 7);
        EXPECT_TRUE(DBEOF());
        EXPECT_TRUE(BOF());
        // Position 7 holds no record: its fields read as blank values and it doesn't count as
        // deleted.
        EXPECT_EQ(FIELDGET(1).num(), 0);
        EXPECT_FALSE(DELETED());
    }
}

// A scan in record order with no filter, of a table opened anew (its
// records read in blocks, not through a map): deleted records shown or
// passed over as SET DELETED says, an edit written by the step that leaves
// it, BOF cleared by a step.
TEST_F(TablesTest, ScanInRecordOrderWithoutAFilter) {
    make_table("NUM", {Value::array({"N", "N", 3, 0})}, {{1}, {2}, {3}, {4}, {5}, {6}});
    // One deleted record lies inside the table and one at its end, so a scan that hides them must
    // both step over a gap and run off the end from record 5.
    for (int r : {4, 6}) {
        DBGOTO(r);
        DBDELETE();
    }
    DBCLOSEAREA();
    ASSERT_TRUE(__DBUSE(true, {}, dos("NUM"), {}, false, false));
    auto scan = [] {
        std::vector<int> seen;
        for (DBGOTOP(); !DBEOF(); DBSKIP()) seen.push_back(static_cast<int>(FIELDGET(1).num()));
        return seen;
    };
    EXPECT_EQ(scan(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    SET(_SET_DELETED, true);
    EXPECT_EQ(scan(), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(RECNO(), 7);

    DBGOTO(2);
    FIELDPUT(1, 20);
    DBSKIP();
    EXPECT_EQ(RECNO(), 3);
    EXPECT_EQ(scan(), (std::vector<int>{1, 20, 3, 5}));

    // Skipping back from record 1 stays there and sets BOF, so the next step forward lands on 2,
    // not on 1 again.
    DBGOTOP();
    DBSKIP(-1);
    EXPECT_TRUE(BOF());
    DBSKIP();
    EXPECT_FALSE(BOF());
    EXPECT_EQ(RECNO(), 2);
}

TEST_F(TablesTest, EmptyTableIsAtBothEnds) {
    make_table("VIDE", {Value::array({"A", "C", 3, 0})}, {});
    // With no records the end position is LASTREC() + 1 = 1.
    EXPECT_EQ(RECNO(), 1);
    EXPECT_TRUE(DBEOF());
    EXPECT_TRUE(BOF());
}

TEST_F(TablesTest, FieldWritesRefusedWithTheirError) {
    make_table("T", {Value::array({"N", "N", 5, 1}), Value::array({"C", "C", 4, 0}), Value::array({"M", "M", 10, 0})},
               {{1.5, "ab", Memo{"note"}}});
    struct Case {
        int field;
        Value value;
        int gencode;
    };
    // A memo holding 1Ah, the byte that ends a memo in its file, would read
    // back cut short.
    const Case cases[] = {{1, "texte", EG_DATATYPE}, {1, 123456.0, EG_DATAWIDTH}, {2, 12, EG_DATATYPE},
                          {3, Memo{std::string("avant\x1A apres")}, EG_DATATYPE}, {3, std::string("\x1A"), EG_DATATYPE}};
    for (const auto& c : cases) {
        // Without this the error of the previous case would still be counted. In the second case
        // 123456.0 needs eight characters in a field of five.
        errors.clear();
        FIELDPUT(c.field, c.value);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0]->GENCODE, c.gencode);
    }
    // A refused write leaves the old value in place, both in the record and in the memo.
    EXPECT_EQ(FIELDGET(1).num(), 1.5);
    EXPECT_EQ(FIELDGET(3).text(), "note");
    DBCLOSEALL();
    // The last argument opens the table read-only, so a value that would fit the field is now
    // refused as well.
    ASSERT_TRUE(__DBUSE(true, {}, dos("T"), {}, {}, true));
    errors.clear();
    FIELDPUT(2, "zz");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GENCODE, EG_READONLY);
    EXPECT_EQ(FIELDGET(2).text(), "ab  ");
}

TEST_F(TablesTest, CreateRefusesABadStructure) {
    // In order: no fields, an empty name, a name of 11 letters (its 11-byte slot also needs an
    // ending zero), an unknown type, a zero length, a number too wide, a name starting with a
    // digit, a name with a hyphen, and two names that differ only in case.
    const Array bad[] = {{},
                         {Value::array({"", "C", 5, 0})},
                         {Value::array({"NOMTROPLONG", "C", 5, 0})},
                         {Value::array({"A", "X", 5, 0})},
                         {Value::array({"A", "C", 0, 0})},
                         {Value::array({"A", "N", 21, 0})},
                         {Value::array({"1A", "C", 5, 0})},
                         {Value::array({"A-B", "C", 5, 0})},
                         {Value::array({"A", "C", 5, 0}), Value::array({"a", "N", 5, 0})}};
    for (const auto& s : bad) {
        errors.clear();
        DBCREATE(dos("BAD"), Value::array(s));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0]->GENCODE, EG_ARG);
    }
    // The structure has to be checked before the file is created; otherwise a refusal would leave
    // a stray table behind.
    EXPECT_FALSE(fs::exists(host("BAD.DBF")));
}

}  // namespace
}  // namespace gesterr::test
