#include <gtest/gtest.h>

#include "platform/rt/value.h"

namespace gesterr {
namespace {

TEST(Value, ArraysShareOnCopy) {
    Value a = Value::array({1, "x"});
    Value b = a;
    b.store(1, 5);
    EXPECT_EQ(a.at(1).num(), 5);
}

}  // namespace
}  // namespace gesterr
