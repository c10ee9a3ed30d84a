// Relations between work areas stated whole: after every kind of movement
// of the parent, where each kind of child stands (record, FOUND(), DBEOF(),
// fields), a child with an index seeking the key, one without going to the
// record number, empty ones, and a grandchild following its parent child.
#include <gtest/gtest.h>

#include "tests/db/db_test_support.h"

namespace gesterr::test {
namespace {

Value field_block(const char* name) {
    return Value::block([name](std::span<Value>) -> Value { return FIELDGET(FIELDPOS(name)); });
}

// PARENT, in the order of its index on P: record 2 ("a", key "y", number
// 1), 1 ("b", "x", 2), 4 ("c", "w", 3), 3 ("d", "zz", 7). Its relations go
// into KEYED (indexed on K: "y" is record 1, "x" 2, "w" 3; "zz" is missing),
// NUMBERED (3 records, no index: numbers 1 to 3, 7 out of range), EMPTY
// (indexed, no record) and EMPTYNUM (no index, no record). KEYED's own
// relation goes into GRAND (2 records, no index) by its field GN: record 1
// of KEYED leads to 2, record 2 to 1, record 3 to 3, past GRAND's end.
class Related : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        const Array child = {Value::array({"K", "C", 5, 0}), Value::array({"V", "N", 5, 0}),
                             Value::array({"GN", "N", 3, 0})};
        make_table("GRAND", child, {{"g1", 1000, 0}, {"g2", 2000, 0}});
        make_table("KEYED", child, {{"y", 10, 2}, {"x", 20, 1}, {"w", 30, 3}});
        DBCREATEINDEX(dos("KEYED"), "K");
        __DBSETREL("GRAND", field_block("GN"), "GN");
        make_table("NUMBERED", child, {{"n1", 100, 0}, {"n2", 200, 0}, {"n3", 300, 0}});
        make_table("EMPTY", child, {});
        DBCREATEINDEX(dos("EMPTY"), "K");
        make_table("EMPTYNUM", child, {});
        make_table("PARENT",
                   {Value::array({"P", "C", 5, 0}), Value::array({"K", "C", 5, 0}), Value::array({"N", "N", 3, 0})},
                   {{"b", "x", 2}, {"a", "y", 1}, {"d", "zz", 7}, {"c", "w", 3}});
        DBCREATEINDEX(dos("PARENT"), "P");
        __DBSETREL("KEYED", field_block("K"), "K");
        __DBSETREL("NUMBERED", field_block("N"), "N");
        __DBSETREL("EMPTY", field_block("K"), "K");
        __DBSETREL("EMPTYNUM", field_block("N"), "N");
    }

    // Where `alias` stands: on record `recno` (its K and V those of that
    // record, DBEOF() false, FOUND() true), or with 0 on its phantom record
    // (DBEOF() true, FOUND() false, fields blank).
    void expect_child(const char* alias, int recno, const std::vector<std::pair<const char*, int>>& records) {
        SCOPED_TRACE(alias);
        in_area(alias, [&] {
            bool phantom = recno == 0;
            EXPECT_EQ(RECNO(), phantom ? LASTREC() + 1 : recno);
            EXPECT_EQ(DBEOF(), phantom);
            EXPECT_EQ(FOUND(), !phantom);
            EXPECT_FALSE(BOF());
            std::string k = phantom ? "" : records[static_cast<std::size_t>(recno - 1)].first;
            EXPECT_EQ(FIELDGET(1).text(), k + std::string(5 - k.size(), ' '));
            EXPECT_EQ(FIELDGET(2).num(), phantom ? 0 : records[static_cast<std::size_t>(recno - 1)].second);
        });
    }
};

const std::vector<std::pair<const char*, int>> kKeyed = {{"y", 10}, {"x", 20}, {"w", 30}};
const std::vector<std::pair<const char*, int>> kNumbered = {{"n1", 100}, {"n2", 200}, {"n3", 300}};
const std::vector<std::pair<const char*, int>> kGrand = {{"g1", 1000}, {"g2", 2000}};

TEST_F(Related, EveryMovementOfTheParentPositionsEachKindOfChild) {
    // Set at once: the parent stood on its top, record 2.
    expect_child("KEYED", 1, kKeyed);
    expect_child("NUMBERED", 1, kNumbered);
    expect_child("EMPTY", 0, {});
    expect_child("EMPTYNUM", 0, {});
    expect_child("GRAND", 2, kGrand);

    // Each movement starts from parent record 2, where every child that has
    // records found one. Child columns: the record it stands on, 0 for its
    // phantom record.
    struct Case {
        const char* movement;
        std::function<void()> move;
        int parent;  // 0: the phantom record
        bool eof, bof, found;
        int keyed, numbered, grand;
    };
    const Case cases[] = {
        {"DBGOTOP", [] { DBGOTO(3); DBGOTOP(); }, 2, false, false, false, 1, 1, 2},
        {"DBGOBOTTOM", [] { DBGOBOTTOM(); }, 3, false, false, false, 0, 0, 0},
        {"DBSKIP forward", [] { DBSKIP(); }, 1, false, false, false, 2, 2, 1},
        {"DBSKIP 2 forward", [] { DBSKIP(2); }, 4, false, false, false, 3, 3, 0},
        {"DBSKIP back", [] { DBGOBOTTOM(); DBSKIP(-1); }, 4, false, false, false, 3, 3, 0},
        {"DBSKIP 2 back", [] { DBGOBOTTOM(); DBSKIP(-2); }, 1, false, false, false, 2, 2, 1},
        {"DBGOTO a found key", [] { DBGOTO(1); }, 1, false, false, false, 2, 2, 1},
        {"DBGOTO a key not found", [] { DBGOTO(3); }, 3, false, false, false, 0, 0, 0},
        {"DBGOTO out of range", [] { DBGOTO(99); }, 0, true, false, false, 0, 0, 0},
        {"DBSEEK found", [] { DBSEEK("b"); }, 1, false, false, true, 2, 2, 1},
        {"DBSEEK not found", [] { DBSEEK("q"); }, 0, true, false, false, 0, 0, 0},
        {"DBSEEK soft, not found", [] { DBSEEK("bb", true); }, 4, false, false, false, 3, 3, 0},
        {"DBSKIP past the bottom", [] { DBGOBOTTOM(); DBSKIP(); }, 0, true, false, false, 0, 0, 0},
        {"DBSKIP on the phantom", [] { DBGOTO(99); DBSKIP(); }, 0, true, false, false, 0, 0, 0},
        {"DBSKIP back from the phantom", [] { DBGOTO(99); DBSKIP(-1); }, 3, false, false, false, 0, 0, 0},
        {"DBSKIP back past the top", [] { DBGOTO(1); DBSKIP(-2); }, 2, false, true, false, 1, 1, 2},
        {"DBSKIP after DBSEEK", [] { DBSEEK("b"); DBSKIP(); }, 4, false, false, false, 3, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movement);
        DBGOTO(2);
        c.move();
        EXPECT_EQ(RECNO(), c.parent ? c.parent : 5);
        EXPECT_EQ(DBEOF(), c.eof);
        EXPECT_EQ(BOF(), c.bof);
        EXPECT_EQ(FOUND(), c.found);
        expect_child("KEYED", c.keyed, kKeyed);
        expect_child("NUMBERED", c.numbered, kNumbered);
        expect_child("EMPTY", 0, {});
        expect_child("EMPTYNUM", 0, {});
        expect_child("GRAND", c.grand, kGrand);
        EXPECT_EQ(ALIAS(), "PARENT");
    }
    EXPECT_TRUE(errors.empty());
}

// A child moved by hand is brought back by the parent's next movement, and
// its own edit is written first.
TEST_F(Related, TheParentsNextMovementOverridesTheChild) {
    DBGOTO(1);
    in_area("KEYED", [] {
        DBGOTO(3);
        FIELDPUT(2, 33);
    });
    expect_child("GRAND", 0, kGrand);
    DBSKIP();
    expect_child("KEYED", 3, {{"y", 10}, {"x", 20}, {"w", 33}});
    DBSKIP(-1);
    expect_child("KEYED", 2, kKeyed);
    expect_child("GRAND", 1, kGrand);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace gesterr::test
