/*
 * Turns colour text into attribute bytes: split_colours cuts a list into specifications, and
 * parse_colour reads both sides of one and packs their bits.
 */
#include "platform/screen/colour.h"

namespace gesterr::screen {
namespace {

// The colour bits of one side of a specification; "+" and "*" are reported
// through the flags.
std::uint8_t colour_bits(std::string_view side, bool& plus, bool& star) {
    // Bits are OR-ed, so order and repeats do not matter: "BG" and "GB" both give 3.
    std::uint8_t bits = 0;
    for (char c : side) {
        switch (c) {
            case 'B': case 'b': bits |= 1; break;
            case 'G': case 'g': bits |= 2; break;
            case 'R': case 'r': bits |= 4; break;
            case 'W': case 'w': bits |= 7; break;
            case '+': plus = true; break;
            case '*': star = true; break;
            default: break;  // N, blanks and anything else add nothing
        }
    }
    return bits;
}

}  // namespace

std::uint8_t parse_colour(std::string_view spec) {
    auto slash = spec.find('/');
    std::string_view fore = spec.substr(0, slash);
    std::string_view back = slash == std::string_view::npos ? "" : spec.substr(slash + 1);
    bool bright = false, fore_blink = false, back_bright = false, back_blink = false;
    std::uint8_t fg = colour_bits(fore, bright, fore_blink);
    std::uint8_t bg = colour_bits(back, back_bright, back_blink);
    bool bit7 = fore_blink || back_blink || back_bright;
    return static_cast<std::uint8_t>((bit7 ? 0x80 : 0) | (bg << 4) | (bright ? 0x08 : 0) | fg);
}

std::vector<std::string> split_colours(std::string_view list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto comma = list.find(',', start);
        // For the last piece comma is npos, and substr cuts the oversized count to what remains;
        // "N," therefore yields "N" and "".
        out.emplace_back(list.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace gesterr::screen
