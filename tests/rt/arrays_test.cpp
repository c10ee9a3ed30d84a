#include <gtest/gtest.h>

#include <string>

#include "platform/rt/arrays.h"

namespace gesterr {
namespace {

// What AEVAL hands the block, "element@position" one after another.
struct Case {
    const char* what;
    Value start, count;
    const char* seen;
};

TEST(Arrays, AevalWalksTheElementsItIsAsked) {
    const Case cases[] = {
        {"whole array", {}, {}, "a@1 b@2 c@3 "},
        {"from 2", 2, {}, "b@2 c@3 "},
        {"two from 1", {}, 2, "a@1 b@2 "},
        {"count past the end", 3, 10, "c@3 "},
        {"start past the end", 4, {}, ""},
        {"start 0 counts as 1", 0, 1, "a@1 "},
        {"count 0", 1, 0, ""},
        {"start of another kind", "x", {}, "a@1 b@2 c@3 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string seen;
        const Value array = Value::array({"a", "b", "c"});
        const Value block = Value::block([&](std::span<Value> a) {
            seen += a[0].text() + "@" + std::to_string(static_cast<int>(a[1].num())) + " ";
            return Value();
        });
        const Value result = AEVAL(array, block, c.start, c.count);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(result.array_ref(), array.array_ref()) << "the same array comes back";
    }
}

TEST(Arrays, AevalStopsWhereAShortenedArrayEnds) {
    const Value array = Value::array({1, 2, 3, 4});
    int calls = 0;
    AEVAL(array, Value::block([&](std::span<Value>) {
              ++calls;
              array.array_ref()->pop_back();
              return Value();
          }));
    EXPECT_EQ(calls, 2);
}

TEST(Arrays, AevalWithoutArrayOrBlockEvaluatesNothing) {
    int calls = 0;
    const Value block = Value::block([&](std::span<Value>) { return ++calls, Value(); });
    EXPECT_EQ(AEVAL("text", block).text(), "text");
    EXPECT_TRUE(AEVAL(Value(), block).is_nil());
    EXPECT_TRUE(AEVAL(Value::array({1}), 5).is_array());
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace gesterr
