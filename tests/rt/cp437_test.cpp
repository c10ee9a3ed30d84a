#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "platform/rt/cp437.h"

namespace gesterr {
namespace {

TEST(Cp437, LiteralsAreConvertedAtCompileTime) {
    EXPECT_EQ("Sévérité"_cp, "S\x82v\x82rit\x82");
    EXPECT_EQ("┌─┐│┘─└│ "_cp, "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 ");
    EXPECT_EQ("╔═╗║╝═╚║"_cp, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA");
}

// Every byte as the PC's character generator draws it, 16 a row from 00h;
// byte 0 shows blank and FFh is the no-break space.
const char32_t kGlyphs[] =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./"
    U"0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNO"
    U"PQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmno"
    U"pqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

TEST(Cp437, EveryGlyphOfTheCharacterGenerator) {
    static_assert(std::size(kGlyphs) == 257);  // and the final NUL
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(static_cast<std::uint32_t>(cp437::to_unicode[b]),
                  static_cast<std::uint32_t>(kGlyphs[b]))
            << "byte " << std::hex << b;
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
