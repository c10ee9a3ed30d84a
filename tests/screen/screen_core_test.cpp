/*
 * Checks colour parsing, box drawing, saved screen areas, cursor moves and printer output
 * in-process, without a terminal. Tests on the fixture draw through the program-level calls such
 * as SETCOLOR, __BOX and DEVOUT, then read single cells back as a character and an attribute byte.
 * Colour, cursor, output device and cells are shared state that carries from one call to the next,
 * so the order of calls within a test matters. A blank cell after a reset is a space with
 * attribute 07h.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/rt/cp437.h"
#include "platform/rt/settings.h"
#include "platform/screen/colour.h"
#include "platform/screen/screen.h"

namespace gesterr {
namespace {

// Settings and screen are reset before each test on this fixture but not after it, so a test's
// last state stays behind. The two Colour tests do without it because they only pass strings.
class ScreenCore : public ::testing::Test {
protected:
    void SetUp() override {
        reset_settings();
        screen::reset();
    }
};

TEST(Colour, SpecificationsGiveTextModeAttributes) {
    struct Case {
        const char* spec;
        std::uint8_t attr;
    };
    const Case cases[] = {
        {"BG+*/R", 0xCB}, {"N/R", 0x40},    {"W+/B", 0x1F},   {"GR+/R", 0x4E},
        {"W/N", 0x07},    {"N/W", 0x70},    {"W", 0x07},      {"R+", 0x0C},
        {"N", 0x00},      {"", 0x00},       {" W + / B ", 0x1F}, {"bg+/r", 0x4B},
        {"W/B*", 0x97},   {"W/B+", 0x97},   {"RB/GR", 0x65},  {"W+*/N", 0x8F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        EXPECT_EQ(screen::parse_colour(c.spec), c.attr);
    }
}

TEST(Colour, ListsSplitAtCommas) {
    EXPECT_EQ(screen::split_colours("W/N,N/W,N,N,N/W"),
              (std::vector<std::string>{"W/N", "N/W", "N", "N", "N/W"}));
    // An empty list still gives one element, the empty string, so a caller can take the first
    // colour without checking the count.
    EXPECT_EQ(screen::split_colours(""), std::vector<std::string>{""});
}

TEST_F(ScreenCore, StandardColourIsTheFirstOfTheSetting) {
    // SETCOLOR returns the setting it replaces, here the five-part default. Only the part before
    // the first comma makes the standard attribute: GR+ is Eh on R, 4, so 4Eh.
    EXPECT_EQ(SETCOLOR("GR+/R,W/B"), "W/N,N/W,N,N,N/W");
    EXPECT_EQ(screen::standard_attribute(), 0x4E);
    SETCOLOR("N/R");
    EXPECT_EQ(screen::standard_attribute(), 0x40);
}

TEST_F(ScreenCore, BoxDrawsEightFrameCharactersAndOptionalFill) {
    screen::put(2, 3, 'x', 0x12);  // inside the box
    SETCOLOR("GR+/R");
    // The frame string runs clockwise from the top left corner: corner, top, corner, right,
    // corner, bottom, corner, left.
    __BOX(1, 2, 4, 6, "┌─┐│┘─└│"_cp);
    const std::string top = "\xDA\xC4\xC4\xC4\xBF";
    const std::string bottom = "\xC0\xC4\xC4\xC4\xD9";
    for (int c = 2; c <= 6; ++c) {
        EXPECT_EQ(screen::char_at(1, c), static_cast<std::uint8_t>(top[c - 2]));
        EXPECT_EQ(screen::char_at(4, c), static_cast<std::uint8_t>(bottom[c - 2]));
        EXPECT_EQ(screen::attr_at(1, c), 0x4E);
        EXPECT_EQ(screen::attr_at(4, c), 0x4E);
    }
    for (int r = 2; r <= 3; ++r) {
        EXPECT_EQ(screen::char_at(r, 2), 0xB3);
        EXPECT_EQ(screen::char_at(r, 6), 0xB3);
    }
    // No ninth character: the inside is left as it was.
    EXPECT_EQ(screen::char_at(2, 3), 'x');
    EXPECT_EQ(screen::attr_at(2, 3), 0x12);
    EXPECT_EQ(screen::char_at(3, 4), ' ');
    EXPECT_EQ(screen::attr_at(3, 4), 0x07);
    // Nothing outside the box.
    EXPECT_EQ(screen::attr_at(0, 2), 0x07);
    EXPECT_EQ(screen::attr_at(1, 7), 0x07);
    // The cursor ends on the first cell inside the frame, top + 1 and left + 1.
    EXPECT_EQ(ROW(), 2);
    EXPECT_EQ(COL(), 3);

    SETCOLOR("W+/B");
    __BOX(1, 2, 4, 6, "╔═╗║╝═╚║."_cp);
    EXPECT_EQ(screen::char_at(1, 2), 0xC9);
    EXPECT_EQ(screen::char_at(4, 6), 0xBC);
    for (int r = 2; r <= 3; ++r)
        for (int c = 3; c <= 5; ++c) {
            EXPECT_EQ(screen::char_at(r, c), '.');
            EXPECT_EQ(screen::attr_at(r, c), 0x1F);
        }
}

TEST_F(ScreenCore, BoxIsClippedAtTheEdges) {
    __BOX(23, 78, 26, 82, "12345678");
    EXPECT_EQ(screen::char_at(23, 78), '1');
    EXPECT_EQ(screen::char_at(23, 79), '2');
    EXPECT_EQ(screen::char_at(24, 78), '8');

    // Sides far beyond the screen, on every edge: only the sides that fall on
    // the screen are drawn, the fill covers the rest, and it ends at once.
    struct Case {
        int top, left, bottom, right;
        std::string row0, row24;  // columns 0 to 3 and 76 to 79 of rows 0 and 24
        int cursor_row, cursor_col;
    };
    // The fill is '.', and each digit tells which side was drawn. In the third case the right side
    // is column 77, so row 0 ends in ".4" and two blanks. The cursor goes to top + 1, left + 1
    // even off the screen, but stays at INT_MAX where adding one would overflow.
    const Case cases[] = {
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, "........", "........", INT_MIN + 1, INT_MIN + 1},
        {0, 2, INT_MAX, INT_MAX, "  122222", "  8.....", 1, 3},
        {INT_MIN, INT_MIN, 24, 77, ".....4  ", "666665  ", INT_MIN + 1, INT_MIN + 1},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, "        ", "        ", INT_MAX, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row0);
        screen::reset();
        __BOX(c.top, c.left, c.bottom, c.right, "12345678.");
        EXPECT_EQ(screen::row_text(0).substr(0, 4) + screen::row_text(0).substr(76), c.row0);
        EXPECT_EQ(screen::row_text(24).substr(0, 4) + screen::row_text(24).substr(76), c.row24);
        EXPECT_EQ(ROW(), c.cursor_row);
        EXPECT_EQ(COL(), c.cursor_col);
    }
}

TEST_F(ScreenCore, SaveAndRestoreRoundTripByteForByte) {
    for (int r = 0; r < screen::rows(); ++r)
        for (int c = 0; c < screen::cols(); ++c)
            screen::put(r, c, static_cast<std::uint8_t>(r * 7 + c), static_cast<std::uint8_t>(r + c * 3));
    std::string whole = SAVESCREEN(0, 0, MAXROW(), MAXCOL());
    ASSERT_EQ(whole.size(), 25u * 80u * 2u);
    // Character then attribute, row after row.
    EXPECT_EQ(static_cast<std::uint8_t>(whole[2 * (80 + 2)]), 1 * 7 + 2);
    // Cell (1, 2) starts at byte 164, with character 9 and attribute 7. The two patterns differ,
    // so swapped bytes or a shifted row would show.
    EXPECT_EQ(static_cast<std::uint8_t>(whole[2 * (80 + 2) + 1]), 1 + 2 * 3);

    std::string part = SAVESCREEN(3, 5, 17, 75);
    ASSERT_EQ(part.size(), 15u * 71u * 2u);
    __BOX(3, 5, 17, 75, "┌─┐│┘─└│ "_cp);
    DEVPOS(5, 7);
    DEVOUT("overwritten");
    RESTSCREEN(3, 5, 17, 75, part);
    // The box and the text stayed within the saved area, so comparing the whole screen shows both
    // that the area came back and that nothing around it changed.
    EXPECT_EQ(SAVESCREEN(0, 0, MAXROW(), MAXCOL()), whole);
}

TEST_F(ScreenCore, SaveLeavesOutCellsOffTheScreen) {
    screen::put(24, 79, 'z', 0x1F);
    // Of this area only the corner cell is on the screen, so the copy is two bytes long. Restoring
    // with the same coordinates must skip the same cells to stay in step.
    std::string s = SAVESCREEN(24, 79, 30, 90);
    EXPECT_EQ(s, std::string("z\x1F"));
    screen::put(24, 79, ' ', 0x07);
    RESTSCREEN(24, 79, 30, 90, s);
    EXPECT_EQ(screen::char_at(24, 79), 'z');
    // A short copy fills what it can and leaves the rest.
    RESTSCREEN(0, 0, 0, 3, "a\x01" "b\x02");
    // The literal above is in two pieces because "\x01b" would be read as a single hexadecimal
    // escape. Its four bytes fill two of the four cells.
    EXPECT_EQ(screen::row_text(0).substr(0, 4), "ab  ");
    EXPECT_EQ(screen::attr_at(0, 1), 0x02);
    EXPECT_EQ(screen::attr_at(0, 2), 0x07);
}

TEST_F(ScreenCore, DevoutWritesInTheStandardColourAndMovesTheCursor) {
    SETCOLOR("W+/R");
    DEVPOS(10, 76);
    DEVOUT("abcdef");
    EXPECT_EQ(screen::row_text(10).substr(76), "abcd");
    EXPECT_EQ(screen::attr_at(10, 76), 0x4F);
    EXPECT_EQ(screen::char_at(11, 0), ' ');  // no wrap
    DEVPOS(2, 0);
    DEVOUT(42);
    DEVOUT(true);
    // A number takes ten columns, right-aligned, and a logical one more, which leaves the cursor
    // at column 11.
    EXPECT_EQ(screen::row_text(2).substr(0, 12), "        42T ");
    EXPECT_EQ(ROW(), 2);
    EXPECT_EQ(COL(), 11);
    EXPECT_TRUE(screen::printer_stream().empty());
}

TEST_F(ScreenCore, PrinterDeviceTakesPositionedOutput) {
    SET(_SET_DEVICE, "PRINTER");
    DEVPOS(1, 3);
    DEVOUT("ab");
    DEVPOS(1, 8);
    DEVOUT("c");
    DEVPOS(1, 0);
    DEVOUT("d");
    DEVPOS(0, 1);
    DEVOUT("e");
    // Moving down a row sends CR LF, and moving right sends spaces: from column 5 after "ab" to 8
    // takes three. Moving left on the same row sends a lone CR, and going back to an earlier row
    // sends a form feed.
    EXPECT_EQ(screen::printer_stream(), "\r\n   ab   c\rd\f e");
    EXPECT_EQ(PROW(), 0);
    EXPECT_EQ(PCOL(), 2);
    EXPECT_EQ(screen::row_text(1).substr(0, 10), std::string(10, ' '));
    EXPECT_EQ(ROW(), 0);  // the screen cursor stays

    screen::clear_printer_stream();
    SET(_SET_DEVICE, "printer");
    SET(_SET_MARGIN, 2);
    DEVPOS(0, 5);
    DEVOUT("x");
    EXPECT_EQ(screen::printer_stream(), "     x");

    SET(_SET_DEVICE, "SCREEN");
    DEVPOS(0, 0);
    DEVOUT("s");
    EXPECT_EQ(screen::char_at(0, 0), 's');
}

TEST_F(ScreenCore, ClearBlanksInTheStandardColour) {
    screen::put(7, 7, 'q', 0x70);
    DEVPOS(7, 8);
    SETCOLOR("W/B");
    __CLEAR();
    for (int r = 0; r < screen::rows(); ++r)
        for (int c = 0; c < screen::cols(); ++c) {
            ASSERT_EQ(screen::char_at(r, c), ' ');
            // W/B is 17h, so a clear that used the default 07h would fail here. ASSERT stops at
            // the first wrong cell instead of reporting up to 2000.
            ASSERT_EQ(screen::attr_at(r, c), 0x17);
        }
    EXPECT_EQ(ROW(), 0);
    EXPECT_EQ(COL(), 0);
}

}  // namespace
}  // namespace gesterr
