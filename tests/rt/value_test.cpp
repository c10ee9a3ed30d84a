/*
 * Fixes the rules of the dynamic value type: the type letter, emptiness and length of each kind,
 * and what copying and storing do. Texts behave as separate copies, while arrays and reference
 * cells are shared by their copies. Reads look through a reference to what it holds, and a read as
 * the wrong kind gives an empty value instead of an error.
 */
#include <gtest/gtest.h>

#include "platform/rt/error.h"
#include "platform/rt/value.h"

namespace gesterr {
namespace {

// A block whose answer does not matter, for the tests that look only at the kind of the value.
Value some_block() {
    return Value::block([](std::span<Value>) { return Value(); });
}

TEST(Value, TypeEmptyAndLengthOfEveryKind) {
    struct Case {
        Value v;
        char type;
        bool empty;
        std::size_t len;
    };
    // Emptiness follows the content: 0, false and a text of nothing but white space are empty, yet
    // the length still counts the blanks. An array of three nils is not empty because only its
    // length matters. Kinds without a length give 0, and a reference answers for what it holds.
    const Case cases[] = {
        {Value(), 'U', true, 0},
        {Value(0), 'N', true, 0},
        {Value(-0.5), 'N', false, 0},
        {Value(""), 'C', true, 0},
        {Value(" \t\r\n"), 'C', true, 4},
        {Value(" x "), 'C', false, 3},
        {Value(Date{}), 'D', true, 0},
        {Value(Date{2448337}), 'D', false, 0},
        {Value(false), 'L', true, 0},
        {Value(true), 'L', false, 0},
        {Value::array(), 'A', true, 0},
        {Value::array_of(3), 'A', false, 3},
        {some_block(), 'B', false, 0},
        {Value(ObjectRef(std::make_shared<ErrorObject>())), 'O', false, 0},
        {Value(Memo{"  "}), 'M', true, 2},
        {Value(Memo{"note"}), 'M', false, 4},
        {Value::reference(Value("abc")), 'C', false, 3},
        {Value::reference(), 'U', true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.type));
        EXPECT_EQ(VALTYPE(c.v), c.type);
        EXPECT_EQ(EMPTY(c.v), c.empty);
        EXPECT_EQ(LEN(c.v), c.len);
    }
}

TEST(Value, NullPointersMakeNil) {
    // A null pointer turns into nil on construction, so a value that says it is an array, block or
    // object really has one.
    EXPECT_EQ(VALTYPE(Value(ArrayRef())), 'U');
    EXPECT_EQ(VALTYPE(Value(BlockRef())), 'U');
    EXPECT_EQ(VALTYPE(Value(ObjectRef())), 'U');
    EXPECT_EQ(VALTYPE(Value(Ref())), 'U');
}

TEST(Value, ArraysShareOnCopyAndNeverGrow) {
    Value a = Value::array({1, "x"});
    Value b = a;
    EXPECT_TRUE(b.store(1, 5));
    EXPECT_EQ(a.at(1).num(), 5);
    // Elements count from 1, and a store outside the array answers false and changes nothing.
    EXPECT_FALSE(b.store(3, 1));
    EXPECT_FALSE(b.store(0, 1));
    EXPECT_EQ(LEN(a), 2u);
    EXPECT_TRUE(a.at(3).is_nil());
    EXPECT_TRUE(a.exactly_equals(b));
    // Arrays are equal only when they are the same array: this one has the same elements and still
    // differs.
    EXPECT_FALSE(a.exactly_equals(Value::array({5, "x"})));
}

TEST(Value, TextsCopyAndCompareByContent) {
    Value a = "abc";
    Value b = a;
    b = "abd";
    EXPECT_EQ(a.text(), "abc");
    EXPECT_TRUE(Value("ab").exactly_equals(Value("ab")));
    // Trailing blanks count here and no setting is consulted, unlike in the "=" comparison of
    // texts.
    EXPECT_FALSE(Value("ab").exactly_equals(Value("ab ")));
    EXPECT_FALSE(Value(1).exactly_equals(Value("1")));
}

TEST(Value, ReferenceStoresIntoTheCallersCell) {
    Value var = Value::reference(1);
    Value passed = var;  // what the callee receives for @var
    // Index 0 addresses the variable itself, and the kind may change from number to text. Both
    // copies share one cell, so the caller sees the new value.
    EXPECT_TRUE(passed.store(0, "set by callee"));
    EXPECT_EQ(var.text(), "set by callee");
    EXPECT_TRUE(var.is_reference());
    EXPECT_EQ(var.deref().type(), 'C');

    // A reference to an array stores into the array's elements.
    Value arr = Value::reference(Value::array_of(2));
    // With any other index the store goes through the reference to the array element.
    EXPECT_TRUE(arr.store(2, 9));
    EXPECT_EQ(arr.at(2).num(), 9);
}

TEST(Value, ACellHoldsTheValueOfAReferenceNotTheReference) {
    // @var passed on again: the new cell holds the number, which every typed
    // read then sees.
    Value twice = Value::reference(Value::reference(5));
    EXPECT_EQ(twice.type(), 'N');
    EXPECT_EQ(twice.num(), 5);
    EXPECT_FALSE(twice.deref().is_reference());

    // Storing a reference into itself, or into an array, stores what it holds:
    // no cycle, no element that aliases a variable.
    Value var = Value::reference("x");
    EXPECT_TRUE(var.store(0, var));
    EXPECT_EQ(var.text(), "x");
    Value arr = Value::array_of(1);
    EXPECT_TRUE(arr.store(1, var));
    // Changing the variable after the store shows that the element took the value and no link to
    // it.
    var.store(0, "changed");
    EXPECT_EQ(arr.at(1).text(), "x");
    EXPECT_FALSE(arr.at(1).is_reference());
}

TEST(Value, TypedReadsOfAnotherKindGiveEmptyValues) {
    Value n = 3;
    // No conversion takes place: the number 3 read as a text is "" and not "3".
    EXPECT_EQ(n.text(), "");
    EXPECT_FALSE(n.logical());
    EXPECT_TRUE(n.date().empty());
    EXPECT_EQ(n.array_ref(), nullptr);
    EXPECT_EQ(Value("x").num(), 0);
}

TEST(Value, BlockEvaluationPassesArguments) {
    // The block indexes its arguments without checking how many came, so the call has to pass
    // both.
    Value sum = Value::block([](std::span<Value> a) { return Value(a[0].num() + a[1].num()); });
    EXPECT_EQ(sum(2, 3).num(), 5);
    // Evaluating something that is not a block answers nil and does not throw.
    EXPECT_TRUE(Value(4).eval().is_nil());
}

}  // namespace
}  // namespace gesterr
