#include <gtest/gtest.h>

#include <algorithm>

#include "platform/rt/text.h"
#include "tests/db/db_test_support.h"

namespace gesterr::test {
namespace {

std::vector<int> walk() {
    std::vector<int> recnos;
    for (DBGOTOP(); !DBEOF(); DBSKIP()) recnos.push_back(RECNO());
    return recnos;
}

// Names in records 1 to 5, indexed on NOM.
class Ordered : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        make_table("GENS", {Value::array({"NOM", "C", 10, 0}), Value::array({"VILLE", "C", 10, 0})},
                   {{"Morvan", "Brest"}, {"Aubry", "Reims"}, {"Hamon", "Morlaix"},
                    {"Aubert", "Caen"}, {"Texier", "Vannes"}});
        DBCREATEINDEX(dos("NOM"), "NOM");
    }
};

TEST_F(Ordered, MovesAndSeeksInKeyOrder) {
    EXPECT_EQ(INDEXORD(), 1);
    EXPECT_EQ(INDEXKEY(1), "NOM");
    EXPECT_EQ(INDEXKEY(2), "");
    EXPECT_EQ(walk(), (std::vector<int>{4, 2, 3, 1, 5}));
    DBGOBOTTOM();
    EXPECT_EQ(RECNO(), 5);
    DBSKIP(-2);
    EXPECT_EQ(RECNO(), 3);

    // A soft seek (asked, or NIL under SET SOFTSEEK) that finds nothing
    // stands on the next greater key.
    struct Case {
        const char* key;
        Value soft;
        bool softseek_set, found;
        int recno;
        bool eof;
    };
    const Case cases[] = {{"Hamon", false, false, true, 3, false},   {"Aub", {}, false, true, 4, false},
                          {"Aubry", {}, true, true, 2, false},       {"Dupont", false, false, false, 6, true},
                          {"Dupont", {}, false, false, 6, true},     {"Dupont", true, false, false, 3, false},
                          {"Dupont", {}, true, false, 3, false},     {"Dupont", false, true, false, 6, true},
                          {"Zola", true, false, false, 6, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.soft.is_nil() ? " NIL" : c.soft.logical() ? " soft" : " exact") +
                     (c.softseek_set ? " under SET SOFTSEEK" : ""));
        SET(_SET_SOFTSEEK, c.softseek_set);
        EXPECT_EQ(DBSEEK(c.key, c.soft), c.found);
        EXPECT_EQ(FOUND(), c.found);
        EXPECT_EQ(RECNO(), c.recno);
        EXPECT_EQ(DBEOF(), c.eof);
    }
    SET(_SET_SOFTSEEK, false);
    DBSEEK("Hamon");
    DBSKIP();
    EXPECT_FALSE(FOUND());
    EXPECT_EQ(RECNO(), 1);
    EXPECT_TRUE(errors.empty());

    // A number sought among texts is a data type error, not the first key.
    DBSEEK("Hamon");
    EXPECT_FALSE(DBSEEK(3));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GENCODE, EG_DATATYPE);
    EXPECT_EQ(errors[0]->OPERATION, "DBSEEK");
    EXPECT_FALSE(FOUND());
    EXPECT_TRUE(DBEOF());
}

TEST_F(Ordered, SecondIndexAndNaturalOrder) {
    DBCREATEINDEX(dos("VILLE"), "VILLE");
    __DBCLEARI();
    EXPECT_EQ(INDEXORD(), 0);
    __DBSETIND(dos("NOM"));
    __DBSETIND(dos("VILLE.NTX"));
    EXPECT_EQ(INDEXORD(), 1);
    EXPECT_EQ(INDEXKEY(2), "VILLE");
    DBSETORDER(2);
    EXPECT_EQ(INDEXKEY(), "VILLE");
    EXPECT_EQ(walk(), (std::vector<int>{1, 4, 3, 2, 5}));
    DBSETORDER(0);
    EXPECT_EQ(walk(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Ordered, EditsAndAppendsKeepTheIndexesCurrent) {
    DBSEEK("Texier");
    FIELDPUT(1, "Abadie");
    DBAPPEND();
    FIELDPUT(1, "Lebreton");
    EXPECT_EQ(walk(), (std::vector<int>{5, 4, 2, 3, 6, 1}));
    DBCLOSEALL();
    ASSERT_TRUE(__DBUSE(true, {}, dos("GENS"), {}, {}, false));
    __DBSETIND(dos("NOM"));
    EXPECT_EQ(walk(), (std::vector<int>{5, 4, 2, 3, 6, 1}));
    EXPECT_TRUE(DBSEEK("Lebreton"));
    EXPECT_EQ(RECNO(), 6);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Ordered, FilterAppliesInKeyOrder) {
    __DBSETFIL(Value::block([](std::span<Value>) -> Value { return FIELDGET(1).text()[0] != 'A'; }), "");
    EXPECT_EQ(walk(), (std::vector<int>{3, 1, 5}));
    EXPECT_FALSE(DBSEEK("Aubry"));
    EXPECT_TRUE(DBEOF());
}

TEST_F(Ordered, RelationPositionsTheChild) {
    make_table("NOTES", {Value::array({"NOM", "C", 10, 0}), Value::array({"N", "N", 3, 0})},
               {{"Hamon", 5}, {"Dupont", 2}, {"Texier", 1}});
    Value key = Value::block([](std::span<Value>) -> Value { return FIELDGET(1); });
    __DBSETREL("GENS", key, "NOM");
    EXPECT_EQ(DBRELATION(), "NOM");
    EXPECT_EQ(DBRSELECT(), 1);
    EXPECT_EQ(DBRELATION(2), "");
    EXPECT_EQ(DBRSELECT(2), 0);
    // At once: record 3 of NOTES ("Texier") after the appends left it there.
    EXPECT_EQ(in_area("GENS", [] { return RECNO(); }), 5);
    EXPECT_TRUE(in_area("GENS", [] { return FOUND(); }));
    struct Step {
        int parent;
        int child;
        bool found;
    };
    for (auto [parent, child, found] : {Step{1, 3, true}, Step{2, 6, false}, Step{4, 6, false}}) {
        DBGOTO(parent);
        EXPECT_EQ(in_area(1, [] { return RECNO(); }), child) << parent;
        EXPECT_EQ(in_area(1, [] { return FOUND(); }), found) << parent;
    }
    // A child without index follows by record number.
    __DBCLEARR();
    EXPECT_EQ(DBRELATION(), "");
    in_area(1, [] { __DBCLEARI(); });
    __DBSETREL(1, Value::block([](std::span<Value>) -> Value { return FIELDGET(2); }), "N");
    DBGOTOP();
    EXPECT_EQ(in_area(1, [] { return RECNO(); }), 5);
    DBSKIP();
    EXPECT_EQ(in_area(1, [] { return RECNO(); }), 2);
    // A relation back into the parent would never end.
    in_area(1, [&] { __DBSETREL("NOTES", key, "NOM"); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GENCODE, EG_ARG);
    // Closing the child drops the relation into it, and a table opened in
    // its area is no child of NOTES.
    in_area(1, [] { DBCLOSEAREA(); });
    EXPECT_EQ(DBRELATION(), "");
    EXPECT_EQ(DBRSELECT(), 0);
    DBSELECTAREA(1);
    ASSERT_TRUE(__DBUSE(false, {}, dos("GENS"), {}, false, false));
    DBSELECTAREA("NOTES");
    DBGOTO(2);
    EXPECT_EQ(in_area(1, [] { return RECNO(); }), 1);
}

// Indexes made on a numeric field (negative values included) and on a date
// field, both with duplicates: the ordered walk is the list of (value,
// record) sorted, a seek of each value finds its first record, and a soft
// seek of a value between two finds the first record of the greater one.
TEST_F(TablesTest, NumericAndDateKeysIndexInValueOrder) {
    std::vector<Array> rows;
    for (int r = 1; r <= 80; ++r)
        rows.push_back({(r * 37 % 23 - 11) / 4.0, make_date(1990 + r * 7 % 5, 1 + r % 12, 1 + 2 * (r * 13 % 14))});
    make_table("VALEURS", {Value::array({"SOLDE", "N", 7, 2}), Value::array({"NE", "D", 8, 0})}, rows);
    struct Case {
        const char* key;
        int field;
        double step;  // less than the gap between two values (days are odd)
    };
    for (const Case& c : {Case{"SOLDE", 1, 0.1}, Case{"NE", 2, 1}}) {
        SCOPED_TRACE(c.key);
        const bool date = c.field == 2;
        auto here = [&] {
            Value v = FIELDGET(c.field);
            return std::pair{date ? v.date().julian : v.num(), RECNO()};
        };
        std::vector<std::pair<double, int>> expected;
        for (int r = 1; r <= 80; ++r) {
            DBGOTO(r);
            expected.push_back(here());
        }
        std::sort(expected.begin(), expected.end());
        DBCREATEINDEX(dos(c.key), c.key);
        std::vector<std::pair<double, int>> walked;
        for (DBGOTOP(); !DBEOF(); DBSKIP()) walked.push_back(here());
        EXPECT_EQ(walked, expected);

        auto as_value = [&](double v) { return date ? Value(Date{static_cast<int>(v)}) : Value(v); };
        auto first_above = [&](double v) { return std::upper_bound(expected.begin(), expected.end(), std::pair{v, 81}); };
        for (auto it = expected.begin(); it != expected.end(); it = first_above(it->first)) {
            EXPECT_TRUE(DBSEEK(as_value(it->first), false)) << it->first;
            EXPECT_EQ(RECNO(), it->second) << it->first;
            EXPECT_FALSE(DBSEEK(as_value(it->first + c.step), true)) << it->first;
            auto next = first_above(it->first);
            EXPECT_EQ(RECNO(), next == expected.end() ? 81 : next->second) << it->first;
        }
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Ordered, DamagedIndexIsACorruptionError) {
    DBCLOSEALL();
    auto b = read_file(host("NOM.NTX"));
    b[4] = 0x01;  // root page offset no longer a multiple of 1024
    write_file(host("NOM.NTX"), b);
    ASSERT_TRUE(__DBUSE(true, {}, dos("GENS"), {}, {}, false));
    __DBSETIND(dos("NOM"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GENCODE, EG_CORRUPTION);
    EXPECT_EQ(errors[0]->FILENAME, dos("NOM.NTX"));
    EXPECT_EQ(INDEXORD(), 0);
}

}  // namespace
}  // namespace gesterr::test
