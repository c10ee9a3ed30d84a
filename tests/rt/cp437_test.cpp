#include <gtest/gtest.h>

#include "platform/rt/cp437.h"

namespace gesterr {
namespace {

TEST(Cp437, LiteralsAreConvertedAtCompileTime) {
    EXPECT_EQ("Sévérité"_cp, "S\x82v\x82rit\x82");
    EXPECT_EQ("┌─┐│┘─└│ "_cp, "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 ");
    EXPECT_EQ("╔═╗║╝═╚║"_cp, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA");
}

TEST(Cp437, GlyphsOfTheCharacterGenerator) {
    struct Case {
        unsigned char byte;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x0F, U'☼'}, {0x1F, U'▼'}, {0x7F, U'⌂'}, {0x80, U'Ç'},
        {0x82, U'é'}, {0x9E, U'₧'}, {0xA8, U'¿'}, {0xB0, U'░'}, {0xC5, U'┼'}, {0xDB, U'█'},
        {0xE1, U'ß'}, {0xE6, U'µ'}, {0xF9, U'∙'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const auto& c : cases) EXPECT_EQ(cp437::to_unicode[c.byte], c.glyph) << int(c.byte);
}

TEST(Cp437, EveryByteRoundTripsThroughUnicode) {
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        std::string host = cp437::to_host(one);
        EXPECT_EQ(cp437::from_host(host), one) << b;
    }
    EXPECT_EQ(cp437::from_host("日"), "?");
}

TEST(Cp437, BadUtf8BecomesQuestionMarks) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\xC3", "a?"},              // cut short
        {"\xC3" "A", "?A"},           // no continuation: the next byte stands
        {"\x82", "?"},                // a continuation alone
        {"\xC0\x80", "?"},            // an overlong NUL
        {"\xC1\x81", "?"},            // an overlong "A"
        {"\xE0\x82\xA9", "?"},        // an overlong "é"
        {"\xED\xA0\x80", "?"},        // a surrogate
        {"\xF4\x90\x80\x80", "?"},    // past U+10FFFF
        {"\xF8\x80\x80\x80\x80", "?????"},  // no such lead: each byte on its own
        {"\xC3\xA9", "\x82"},         // é itself
    };
    for (const auto& [utf8, text] : cases) EXPECT_EQ(cp437::from_host(utf8), text) << utf8;
}

}  // namespace
}  // namespace gesterr
