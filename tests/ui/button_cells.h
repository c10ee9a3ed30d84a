// What a framed button must look like in video memory, written out cell by
// cell from its geometry, for the kit's tests and the error dialog's.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/rt/cp437.h"
#include "platform/screen/screen.h"

namespace gesterr::test {

// Attributes of the five colours: raised caption, hot letter, sunken caption,
// light edge, dark edge.
struct Attrs {
    std::uint8_t raised, hot, sunken, light, dark;
};

// A text of n characters that a shift of one cell shows: "ABC...Z" over
// and over, or from `first`; none is a blank or a frame character.
inline std::string letters(int n, char first = 'A') {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(first + i % 26);
    return s;
}

inline void expect_cell(int r, int c, std::uint8_t ch, std::uint8_t attr) {
    EXPECT_EQ(screen::char_at(r, c), ch) << "char at " << r << ", " << c;
    EXPECT_EQ(screen::attr_at(r, c), attr) << "attribute at " << r << ", " << c;
}

// The frame of the button at (r, c) with inner width w and its caption (code
// page 437) from (r + 1, c + 1), the character at position `hot` (from 1) in
// the hot letter's colour while raised.
inline void expect_button(int r, int c, int w, const std::string& caption, int hot, bool down, Attrs a) {
    static const std::string frame = "┌─┐│┘─└│"_cp;
    auto f = [](int i) { return static_cast<std::uint8_t>(frame[i]); };
    const std::uint8_t ul = down ? a.dark : a.light, lr = down ? a.light : a.dark;
    expect_cell(r, c, f(0), ul);
    expect_cell(r + 1, c, f(7), ul);
    expect_cell(r + 2, c, f(6), ul);
    expect_cell(r, c + w + 1, f(2), lr);
    expect_cell(r + 1, c + w + 1, f(3), lr);
    expect_cell(r + 2, c + w + 1, f(4), lr);
    for (int k = c + 1; k <= c + w; ++k) {
        expect_cell(r, k, f(1), ul);
        expect_cell(r + 2, k, f(5), lr);
    }
    for (int i = 0; i < static_cast<int>(caption.size()); ++i)
        expect_cell(r + 1, c + 1 + i, static_cast<std::uint8_t>(caption[i]),
                    down ? a.sunken : hot == i + 1 ? a.hot : a.raised);
}

}  // namespace gesterr::test
