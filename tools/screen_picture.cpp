/*
 * Turns a dump of text-screen memory into a PNG in three steps: read a font, read the dump, then
 * combine them. read_font unpacks the file, has layout_of check its header and find the glyphs,
 * and settles once which glyph draws each of the 256 bytes, so that render needs no Unicode
 * lookups. render asks Font::pixel about each dot and picks the cell's foreground or background
 * colour, and write_png stores the result. The size checks are made while reading; pixel, at and
 * render rely on them and test no ranges themselves.
 */
#include "tools/screen_picture.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "platform/rt/cp437.h"

namespace gesterr::picture {
namespace {

[[noreturn]] void fail(const std::string& path, const std::string& cause) {
    throw std::runtime_error(path + ": " + cause);
}

// The whole file; gzread passes a file that is not compressed through as it is.
std::string read_gzip(const std::string& path) {
    // The pointer closes the file on each way out, including the throw in fail.
    std::unique_ptr<gzFile_s, int (*)(gzFile)> in(gzopen(path.c_str(), "rb"), gzclose);
    if (!in) fail(path, "cannot be opened");
    std::string out;
    char buffer[65536];
    for (;;) {
        const int n = gzread(in.get(), buffer, sizeof buffer);
        if (n < 0) fail(path, "cannot be read");
        if (n == 0) return out;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// Reads from the highest byte down, so 20 01 00 00 gives 0120h, or 288. The caller must make sure
// that four bytes are there.
std::uint32_t le32(std::string_view s, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(s[at + k]);
    return v;
}

std::uint16_t le16(std::string_view s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                      static_cast<unsigned char>(s[at + 1]) << 8);
}

// Where the glyphs and the Unicode table lie in the file.
struct Layout {
    std::size_t glyphs_at = 0, count = 0, glyph_bytes = 0;
    bool psf2 = false, has_table = false;
};

Layout layout_of(const std::string& path, std::string_view data, Font& font) {
    Layout l;
    if (data.size() >= 4 && data.substr(0, 2) == "\x36\x04") {
        const unsigned mode = static_cast<unsigned char>(data[2]);
        font.width = 8;
        font.height = static_cast<unsigned char>(data[3]);
        l.glyphs_at = 4;
        l.count = mode & 0x01 ? 512 : 256;
        // Either bit announces a Unicode table after the glyphs.
        l.has_table = (mode & 0x06) != 0;
    } else if (data.size() >= 32 && data.substr(0, 4) == "\x72\xB5\x4A\x86") {
        l.psf2 = true;
        l.glyphs_at = le32(data, 8);
        l.has_table = (le32(data, 12) & 0x01) != 0;
        l.count = le32(data, 16);
        l.glyph_bytes = le32(data, 20);
        // Limited before the conversion to int, where a huge value could turn negative; 1024 is
        // still refused by the limit of 64 below.
        font.height = static_cast<int>(std::min<std::uint32_t>(le32(data, 24), 1024));
        font.width = static_cast<int>(std::min<std::uint32_t>(le32(data, 28), 1024));
    } else {
        fail(path, "not a PSF console font");
    }
    if (font.width < 1 || font.height < 1 || font.width > 64 || font.height > 64)
        fail(path, "glyphs of an unlikely size");
    font.row_bytes = (font.width + 7) / 8;
    const std::size_t expected = static_cast<std::size_t>(font.row_bytes) * font.height;
    // A PSF1 header holds no glyph size, so it is worked out here; a PSF2 header states one, which
    // must agree. An 8 x 16 glyph takes 16 bytes, a 9 x 16 one takes 32.
    if (!l.psf2) l.glyph_bytes = expected;
    if (l.glyph_bytes != expected) fail(path, "glyph size does not match its width and height");
    // The offset is tested first so that the subtraction cannot wrap, and dividing avoids a
    // product of count and size that could overflow. 256 glyphs of 16 bytes need 4096 bytes after
    // glyphs_at.
    if (l.count == 0 || l.glyphs_at > data.size() ||
        (data.size() - l.glyphs_at) / l.glyph_bytes < l.count)
        fail(path, "cut short");
    return l;
}

// The first glyph that the Unicode table gives to each code point. Each
// glyph's entry ends with FFFFh (PSF1) or FFh (PSF2); what follows FFFEh or
// FEh in it are sequences of combining characters, which a screen cell never
// needs.
std::map<char32_t, int> unicode_table(const std::string& path, std::string_view data,
                                      const Layout& l) {
    std::map<char32_t, int> glyph_of;
    std::size_t at = l.glyphs_at + l.count * l.glyph_bytes;
    for (std::size_t glyph = 0; glyph < l.count; ++glyph) {
        if (l.psf2) {
            // FFh never occurs in UTF-8, so the search cannot stop inside a character.
            const std::size_t end = data.find('\xFF', at);
            if (end == std::string_view::npos) fail(path, "Unicode table cut short");
            const std::string_view entry = data.substr(at, end - at);
            const std::string_view singles = entry.substr(0, entry.find('\xFE'));
            for (std::size_t i = 0; i < singles.size();)
                glyph_of.emplace(cp437::next_utf8(singles, i), static_cast<int>(glyph));
            at = end + 1;
        } else {
            // Once set, the flag holds until this glyph's FFFFh, so the members of its sequences
            // are not taken for single characters.
            bool sequences = false;
            for (;; at += 2) {
                if (at + 2 > data.size()) fail(path, "Unicode table cut short");
                const std::uint16_t u = le16(data, at);
                if (u == 0xFFFF) break;
                if (u == 0xFFFE) sequences = true;
                if (!sequences) glyph_of.emplace(u, static_cast<int>(glyph));
            }
            // The break skips the loop's own step, so the end mark is passed here.
            at += 2;
        }
    }
    return glyph_of;
}

}  // namespace

bool Font::pixel(std::uint8_t byte, int x, int y) const {
    // With 8 x 16 glyphs, row 3 of glyph 65 is byte 65 * 16 + 3 = 1043. Column 2 is then bit 7 - 2
    // = 5, as the high bit is leftmost.
    const std::size_t row = (static_cast<std::size_t>(glyph_of[byte]) * height + y) * row_bytes;
    return (bits[row + x / 8] >> (7 - x % 8)) & 1;
}

Font read_font(const std::string& path) {
    const std::string data = read_gzip(path);
    Font font;
    const Layout l = layout_of(path, data, font);
    font.bits.assign(data.begin() + static_cast<std::ptrdiff_t>(l.glyphs_at),
                     data.begin() + static_cast<std::ptrdiff_t>(l.glyphs_at + l.count * l.glyph_bytes));
    if (!l.has_table) {
        if (l.count < 256) fail(path, "fewer than 256 glyphs and no Unicode table");
        for (int b = 0; b < 256; ++b) font.glyph_of[b] = b;
        return font;
    }
    const auto table = unicode_table(path, data, l);
    for (int b = 0; b < 256; ++b) {
        const auto found = table.find(cp437::to_unicode[b]);
        if (found == table.end()) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp437::to_unicode[b]));
            fail(path, std::string("no glyph for ") + code);
        }
        font.glyph_of[b] = found->second;
    }
    return font;
}

// In the colour number, 1 adds AAh of blue, 2 of green and 4 of red, and 8 adds 55h to all three.
// Number 6 is the exception: its green is 55h, which makes brown instead of dark yellow.
const std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

Dump read_dump(const std::string& path, int cols) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot be opened");
    Dump d;
    d.cells.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) fail(path, "cannot be read");
    const std::size_t row_bytes = 2 * static_cast<std::size_t>(cols);
    // cols is tested first, so the remainder is never taken by zero. For 80 columns a row is 160
    // bytes, and 4000 bytes make 25 rows.
    if (cols < 1 || d.cells.empty() || d.cells.size() % row_bytes != 0)
        fail(path, std::to_string(d.cells.size()) + " bytes are no whole rows of " +
                       std::to_string(cols) + " cells");
    d.cols = cols;
    d.rows = static_cast<int>(d.cells.size() / row_bytes);
    return d;
}

Rgb Image::at(int x, int y) const {
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

Image render(const Dump& dump, const Font& font) {
    Image image;
    image.width = dump.cols * font.width;
    image.height = dump.rows * font.height;
    image.rgb.resize(3 * static_cast<std::size_t>(image.width) * image.height);
    for (int row = 0; row < dump.rows; ++row)
        for (int col = 0; col < dump.cols; ++col) {
            const std::size_t cell = 2 * (static_cast<std::size_t>(row) * dump.cols + col);
            const auto ch = static_cast<std::uint8_t>(dump.cells[cell]);
            const auto attr = static_cast<std::uint8_t>(dump.cells[cell + 1]);
            // The background has only three bits and so stays within colours 0 to 7. Attribute 1Eh
            // gives colour 14 on colour 1.
            const Rgb fg = kPalette[attr & 0x0F], bg = kPalette[(attr >> 4) & 0x07];
            const bool blink = (attr & 0x80) != 0;
            for (int y = 0; y < font.height; ++y)
                for (int x = 0; x < font.width; ++x) {
                    const bool marker = blink && y == font.height - 1 && x % 2 == 0;
                    const Rgb c = font.pixel(ch, x, y) || marker ? fg : bg;
                    // For row 1, column 2 of an 80-column dump in an 8 x 16 font, the cell's first
                    // pixel is at 3 * (16 * 640 + 16) = 30768.
                    const std::size_t at =
                        3 * ((static_cast<std::size_t>(row) * font.height + y) * image.width +
                             static_cast<std::size_t>(col) * font.width + x);
                    image.rgb[at] = c.r;
                    image.rgb[at + 1] = c.g;
                    image.rgb[at + 2] = c.b;
                }
        }
    return image;
}

void write_png(const std::string& path, const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // The row stride of 0 tells libpng that the rows follow each other without padding, as render
    // lays them out.
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr))
        fail(path, png.message);
}

}  // namespace gesterr::picture
