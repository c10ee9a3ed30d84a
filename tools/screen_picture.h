// Pictures of the text screen: a screen dump (rows x columns cells of two
// bytes, character then attribute, row after row, as the scripted front end
// writes NNNN.bin) drawn with a PC console font in the 16 colours of the PC's
// text mode, and written as a PNG. Attributes: blink bit 7, background bits
// 4 to 6, bright bit 3, foreground bits 0 to 2. A still picture cannot blink:
// a blinking cell is drawn in its colours with a dotted line of its
// foreground colour along its bottom pixel row (every other pixel, from the
// cell's left edge). Every failure throws std::runtime_error with a one-line
// cause that names the file.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gesterr::picture {

// The console font of Debian's console-data package: the PC's own 8 x 16
// character set.
inline constexpr const char* kDefaultFont = "/usr/share/consolefonts/default8x16.psf.gz";

// A console font: glyphs of width x height pixels, and the glyph that draws
// each of the 256 bytes of code page 437.
struct Font {
    int width = 0, height = 0;
    int row_bytes = 0;               // bytes of one glyph row: (width + 7) / 8
    std::vector<std::uint8_t> bits;  // glyph after glyph, row after row, high bit leftmost
    std::array<int, 256> glyph_of{};

    // True when pixel (x, y) of the glyph of code page 437 byte `byte` is set.
    bool pixel(std::uint8_t byte, int x, int y) const;
};

// Reads a PSF1 or PSF2 console font, gzip-compressed or plain. When the font
// has a Unicode table, each byte's glyph is the one that the table gives to
// its code page 437 character (platform/rt/cp437.h); without a table the
// font is taken to be in code page 437 order. Throws when the file cannot be
// read, is no PSF font, is cut short, or lacks a glyph for a character of
// code page 437.
Font read_font(const std::string& path);

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// The 16 colours of the PC's text mode by colour number: 0 black, 1 blue,
// 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, then their
// bright forms 8 to 15.
extern const std::array<Rgb, 16> kPalette;

// Video memory of `rows` x `cols` cells: 2 * rows * cols bytes.
struct Dump {
    int rows = 0, cols = 0;
    std::string cells;
};

// Reads a screen dump of `cols` columns; the rows follow from its size.
// Throws when the file cannot be read, is empty, or is not a whole number of
// rows of that width.
Dump read_dump(const std::string& path, int cols);

// An RGB picture, 3 bytes a pixel, row after row.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    Rgb at(int x, int y) const;
};

// The dump drawn cell by cell: cols * font.width by rows * font.height
// pixels.
Image render(const Dump& dump, const Font& font);

// Writes the picture as an 8-bit RGB PNG; throws when it cannot.
void write_png(const std::string& path, const Image& image);

}  // namespace gesterr::picture
