#include <gtest/gtest.h>

#include "platform/rt/cp437.h"

namespace gesterr {
namespace {

TEST(Cp437, LiteralsAreConvertedAtCompileTime) {
    EXPECT_EQ("Sévérité"_cp, "S\x82v\x82rit\x82");
    EXPECT_EQ("┌─┐│┘─└│ "_cp, "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 ");
    EXPECT_EQ("╔═╗║╝═╚║"_cp, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA");
}

TEST(Cp437, EveryByteRoundTripsThroughUnicode) {
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        if (b == 0x20) continue;
        std::string host = cp437::to_host(one);
        EXPECT_EQ(cp437::from_host(host), one) << b;
    }
    EXPECT_EQ(cp437::from_host("日"), "?");
}

}  // namespace
}  // namespace gesterr
