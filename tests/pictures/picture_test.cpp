// Pictures of screen dumps: console fonts read in both PSF formats, a dump
// drawn in the PC's colours with the real console font, the blink marker, and
// the PNG file read back with libpng.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rt/cp437.h"
#include "tests/support/temp_folder.h"
#include "tools/screen_picture.h"

namespace gesterr::picture {
namespace {

void write_file(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

void write_gzip(const std::filesystem::path& p, const std::string& bytes) {
    gzFile out = gzopen(p.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    ASSERT_EQ(gzclose(out), Z_OK);
}

std::string le(std::uint32_t v, int bytes) {
    std::string out;
    for (int k = 0; k < bytes; ++k) out += static_cast<char>(v >> (8 * k));
    return out;
}

// Fixture fonts of 256 glyphs whose Unicode tables run backwards: glyph g
// draws the character of byte 255 - g. Every row of glyph g is the byte g
// (then C0h in a second row byte of the wider PSF2 font), so the pixels
// show which glyph was taken. Glyph 255 lists no character: byte 0 is the
// blank and takes the glyph of byte 20h. Glyph 0 also lists a sequence with
// U+263A, which must not take byte 1 from glyph 254.
std::string psf1_font(bool with_smiley = true) {
    std::string f = std::string("\x36\x04", 2) + '\x06' + '\x04';
    for (int g = 0; g < 256; ++g) f += std::string(4, static_cast<char>(g));
    for (int g = 0; g < 256; ++g) {
        const char32_t u = cp437::to_unicode[255 - g];
        if (g != 255 && (with_smiley || u != 0x263A)) f += le(u, 2);
        if (g == 0) f += le(0xFFFE, 2) + le(0x263A, 2) + le(0x0301, 2);
        f += le(0xFFFF, 2);
    }
    return f;
}

std::string psf2_font(bool whole_table = true) {
    const int width = 10, height = 3, glyph_bytes = 2 * height;
    std::string f = "\x72\xB5\x4A\x86" + le(0, 4) + le(32, 4) + le(1, 4) + le(256, 4) +
                    le(glyph_bytes, 4) + le(height, 4) + le(width, 4);
    for (int g = 0; g < 256; ++g)
        for (int y = 0; y < height; ++y) f += std::string{static_cast<char>(g), '\xC0'};
    for (int g = 0; g < 256; ++g) {
        if (g != 255) f += cp437::utf8(cp437::to_unicode[255 - g]);
        if (g == 0) f += '\xFE' + cp437::utf8(0x263A) + cp437::utf8(0x0301);
        f += '\xFF';
    }
    if (!whole_table) f.pop_back();
    return f;
}

TEST(ConsoleFont, BothFormatsFollowTheirUnicodeTable) {
    test::TempFolder dir;
    write_file(dir / "a.psf", psf1_font());  // not compressed: read as it is
    write_gzip(dir / "b.psf.gz", psf2_font());
    const struct {
        const char* file;
        int width, height;
    } fonts[] = {{"a.psf", 8, 4}, {"b.psf.gz", 10, 3}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.file);
        const Font font = read_font(dir / f.file);
        EXPECT_EQ(font.width, f.width);
        EXPECT_EQ(font.height, f.height);
        EXPECT_EQ(font.glyph_of[0], 255 - 0x20);
        for (int b = 1; b < 256; ++b) ASSERT_EQ(font.glyph_of[b], 255 - b) << "byte " << b;
        // Byte 1 (glyph 254, 11111110b): the first seven pixels of each row.
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                EXPECT_EQ(font.pixel(1, x, y), x < 7 || x >= 8) << x << ", " << y;
    }
}

TEST(ConsoleFont, WithoutATableTheOrderIsCodePage437) {
    test::TempFolder dir;
    std::string f = std::string("\x36\x04", 2) + '\x00' + '\x01';
    for (int g = 0; g < 256; ++g) f += static_cast<char>(g);
    write_gzip(dir / "plain.psf.gz", f);
    const Font font = read_font(dir / "plain.psf.gz");
    for (int b = 0; b < 256; ++b) EXPECT_EQ(font.glyph_of[b], b);
    EXPECT_TRUE(font.pixel(0x80, 0, 0));
    EXPECT_FALSE(font.pixel(0x80, 1, 0));
}

TEST(ConsoleFont, BadFilesAreRefusedWithTheirCause) {
    test::TempFolder dir;
    const std::string psf1 = psf1_font();
    const struct {
        const char* name;
        std::string bytes;
        const char* cause;
    } cases[] = {
        {"text", "hello, world", "not a PSF console font"},
        {"short", psf1.substr(0, 4 + 255 * 4), "cut short"},
        {"no-smiley", psf1_font(false), "no glyph for U+263A"},
        {"table-cut", psf2_font(false), "Unicode table cut short"},
        {"few-glyphs", std::string("\x36\x04\x00\x10", 4) + std::string(16 * 255, '\0') + "x",
         "cut short"},
    };
    for (const auto& c : cases) {
        write_gzip(dir / c.name, c.bytes);
        try {
            read_font(dir / c.name);
            ADD_FAILURE() << c.name << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(read_font(dir / "none"), std::runtime_error);
}

// The PC's 16 text colours, 0 black to 15 bright white.
const Rgb kColours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

class Drawing : public ::testing::Test {
protected:
    const Font font = read_font(kDefaultFont);
    Dump dump{2, 16, std::string(2 * 2 * 16, '\0')};

    void put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
        dump.cells[2 * (row * 16 + col)] = static_cast<char>(ch);
        dump.cells[2 * (row * 16 + col) + 1] = static_cast<char>(attr);
    }
    // Each pixel of cell (row, col) is `set` where `lit` says, else `unset`.
    template <class Lit>
    void expect_cell(const Image& image, int row, int col, Rgb set, Rgb unset, Lit lit) {
        for (int y = 0; y < font.height; ++y)
            for (int x = 0; x < font.width; ++x) {
                const Rgb got = image.at(col * font.width + x, row * font.height + y);
                ASSERT_EQ(got, lit(x, y) ? set : unset)
                    << "cell " << row << ", " << col << " pixel " << x << ", " << y;
            }
    }
};

TEST_F(Drawing, TheConsoleFontDrawsTheBlocksOfCodePage437) {
    ASSERT_EQ(font.width, 8);
    ASSERT_EQ(font.height, 16);
    // The halves: "▌" and "▐" split the width, "▀" and "▄" the height.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_TRUE(font.pixel(0xDB, x, y));  // "█"
            EXPECT_FALSE(font.pixel(0x20, x, y));
            EXPECT_FALSE(font.pixel(0x00, x, y));
            EXPECT_EQ(font.pixel(0xDD, x, y), x < 4);
            EXPECT_EQ(font.pixel(0xDE, x, y), x >= 4);
            EXPECT_NE(font.pixel(0xDF, x, y), font.pixel(0xDC, x, y));
            EXPECT_EQ(font.pixel(0xDF, x, y), font.pixel(0xDF, 0, y));
        }
    EXPECT_TRUE(font.pixel(0xDF, 0, 0));
    EXPECT_TRUE(font.pixel(0xDC, 0, 15));
    // "─" crosses the whole cell on one row, "│" on one column.
    int across = 0, down = 0;
    for (int y = 0; y < 16; ++y) across += font.pixel(0xC4, 0, y) && font.pixel(0xC4, 7, y);
    for (int x = 0; x < 8; ++x) down += font.pixel(0xB3, x, 0) && font.pixel(0xB3, x, 15);
    EXPECT_GE(across, 1);
    EXPECT_GE(down, 1);
}

TEST_F(Drawing, CellsTakeTheColoursOfTheirAttribute) {
    // Row 0: "█" in each foreground colour on black. Row 1: blanks on each
    // background, then "▀" in bright colours on those backgrounds.
    for (int k = 0; k < 16; ++k) put(0, k, 0xDB, static_cast<std::uint8_t>(k));
    for (int k = 0; k < 8; ++k) {
        put(1, k, ' ', static_cast<std::uint8_t>(k << 4 | 0x0F));
        put(1, 8 + k, 0xDF, static_cast<std::uint8_t>(k << 4 | (15 - k)));
    }
    const Image image = render(dump, font);
    ASSERT_EQ(image.width, 16 * 8);
    ASSERT_EQ(image.height, 2 * 16);
    auto all = [](int, int) { return true; };
    auto none = [](int, int) { return false; };
    auto upper = [&](int x, int y) { return font.pixel(0xDF, x, y); };
    for (int k = 0; k < 16; ++k) expect_cell(image, 0, k, kColours[k], kColours[0], all);
    for (int k = 0; k < 8; ++k) {
        expect_cell(image, 1, k, kColours[15], kColours[k], none);
        expect_cell(image, 1, 8 + k, kColours[15 - k], kColours[k], upper);
    }
}

TEST_F(Drawing, BlinkingCellsCarryADottedLineOfTheirForeground) {
    put(0, 0, ' ', 0x9E);   // blinking yellow on blue: bit 7 is no bright background
    put(0, 1, 0xDD, 0xCB);  // blinking bright cyan "▌" on red
    put(0, 2, ' ', 0x1E);   // the same colours, not blinking
    const Image image = render(dump, font);
    auto dotted = [](int x, int y) { return y == 15 && x % 2 == 0; };
    expect_cell(image, 0, 0, kColours[14], kColours[1], dotted);
    expect_cell(image, 0, 1, kColours[11], kColours[4],
                [&](int x, int y) { return x < 4 || dotted(x, y); });
    expect_cell(image, 0, 2, kColours[14], kColours[1], [](int, int) { return false; });
}

TEST_F(Drawing, ThePngReadsBackWithLibpng) {
    for (int k = 0; k < 16; ++k) put(1, k, static_cast<std::uint8_t>('A' + k), static_cast<std::uint8_t>(0x80 + k));
    const Image image = render(dump, font);
    test::TempFolder dir;
    const std::string file = dir / "screen.png";
    write_png(file, image);

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, file.c_str())) << png.message;
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) << png.message;
    EXPECT_EQ(png.width, 128u);
    EXPECT_EQ(png.height, 32u);
    EXPECT_EQ(pixels, image.rgb);
}

TEST(Dumps, TheRowsFollowFromTheSizeAndTheColumns) {
    test::TempFolder dir;
    const struct {
        std::size_t bytes;
        int cols, rows;  // rows 0: refused
    } cases[] = {{4000, 80, 25}, {160, 80, 1}, {4000, 40, 50}, {0, 80, 0}, {4001, 80, 0}, {4000, 79, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes, " + std::to_string(c.cols) + " columns");
        write_file(dir / "d.bin", std::string(c.bytes, 'x'));
        if (c.rows == 0) {
            EXPECT_THROW(read_dump(dir / "d.bin", c.cols), std::runtime_error);
            continue;
        }
        const Dump d = read_dump(dir / "d.bin", c.cols);
        EXPECT_EQ(d.rows, c.rows);
        EXPECT_EQ(d.cols, c.cols);
        EXPECT_EQ(d.cells.size(), c.bytes);
    }
}

}  // namespace
}  // namespace gesterr::picture
