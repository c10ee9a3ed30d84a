#include "platform/screen/colour.h"

namespace gesterr::screen {
namespace {

// The bits of one side; "+" and "*" are returned through the flags.
std::uint8_t colour_bits(std::string_view side, bool& bright, bool& blink) {
    std::uint8_t bits = 0;
    for (char c : side) {
        switch (c) {
            case 'B': case 'b': bits |= 1; break;
            case 'G': case 'g': bits |= 2; break;
            case 'R': case 'r': bits |= 4; break;
            case 'W': case 'w': bits |= 7; break;
            case '+': bright = true; break;
            case '*': blink = true; break;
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
    bool bright = false, blink = false;
    std::uint8_t fg = colour_bits(fore, bright, blink);
    std::uint8_t bg = colour_bits(back, bright, blink);
    return static_cast<std::uint8_t>((blink ? 0x80 : 0) | (bg << 4) | (bright ? 0x08 : 0) | fg);
}

std::vector<std::string> split_colours(std::string_view list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto comma = list.find(',', start);
        out.emplace_back(list.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace gesterr::screen
