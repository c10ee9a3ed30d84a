/*
 * Drives DIALOG with scripted keys over a painted screen and compares what it drew, cell by cell,
 * with positions worked out here. The recorder keeps a copy of the screen at each wait for a key;
 * since the dialog has put the screen back by the time it returns, a test calls run() first, then
 * show(i) to bring wait i back into video memory, then the expect_ helpers. Waits pile up from one
 * run to the next, so loops clear them before each case. The first tests give positions as plain
 * numbers, the later ones sweep sizes with box_for(), and the last one checks SHADOW by itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/rt/cp437.h"
#include "tests/ui/button_cells.h"
#include "tests/ui/recorder.h"
#include "ui/dialog.h"
#include "ui/shadow.h"

namespace gesterr {
namespace {

using test::expect_cell;
using test::letters;

// Clockwise from the top left corner: 0, 2, 4 and 6 are the corners, 1 the top edge, 3 the right,
// 5 the bottom and 7 the left. The conversion to code page 437 makes each of them one byte, so an
// index is a position.
const std::string kDouble = "╔═╗║╝═╚║"_cp;
const std::uint8_t kHalfLow = "▄"_cp[0], kHalfHigh = "▀"_cp[0];
// Attributes of the closing notice's colours, and of its completed shadow "N/R".
constexpr std::uint8_t kFrameAttr = 0x40, kTitleAttr = 0xCB, kLineAttr = 0x4F, kFaceAttr = 0x1F,
                       kHotAttr = 0x1C, kShadeAttr = 0x40;

Value notice() {
    return Value::array({kDouble, Value::array({"N/R", "BG+*/R", "W+/R", "W+/B", "R+/B", "N"}), false});
}

// The texts go in as bytes, one per cell, so accented ones must already be in code page 437 to
// take a single column.
Value lines_of(const std::vector<std::string>& texts) {
    Array a(texts.begin(), texts.end());
    return Value::array(a);
}

class Dialog : public test::ScreenTest {
protected:
    // Runs DIALOG on the painted screen with the keys, every wait recorded;
    // each call must use all its keys and leave the screen, the colour and
    // the cursor shape exactly as they were.
    Value run(std::vector<int> keys, const Value& config, const Value& lines, const Value& title,
              const Value& mode, const Value& frame = {}, const Value& colours = {}, const Value& beep = {}) {
        paint();
        rec->keys.assign(keys.begin(), keys.end());
        Value result = DIALOG(config, lines, title, mode, frame, colours, beep);
        // A key left over means that the dialog closed before it had read the whole script.
        EXPECT_TRUE(rec->keys.empty());
        expect_all_restored();
        return result;
    }
    // Puts the screen of wait i back into video memory, to read its cells.
    void show(std::size_t i) {
        // Without this check a dialog that waited fewer times than expected would be read past the
        // end of the list.
        ASSERT_LT(i, rec->waits.size());
        RESTSCREEN(0, 0, 24, 79, rec->waits[i].cells);
    }
    // The top edge is checked at its corners only, because a title may stand between them; the
    // tests look at that row themselves.
    void expect_frame(int top, int left, int bottom, int right) {
        auto f = [](int i) { return static_cast<std::uint8_t>(kDouble[i]); };
        expect_cell(top, left, f(0), kFrameAttr);
        expect_cell(top, right, f(2), kFrameAttr);
        expect_cell(bottom, right, f(4), kFrameAttr);
        expect_cell(bottom, left, f(6), kFrameAttr);
        for (int r = top + 1; r < bottom; ++r) {
            expect_cell(r, left, f(7), kFrameAttr);
            expect_cell(r, right, f(3), kFrameAttr);
        }
        for (int c = left + 1; c < right; ++c) expect_cell(bottom, c, f(5), kFrameAttr);
    }
    // The box's shadow: attribute 08h over the pattern's own characters, and
    // the cells just beyond it untouched.
    void expect_box_shadow(int top, int left, int bottom, int right) {
        auto dark = [&](int r, int c) {
            EXPECT_EQ(screen::char_at(r, c), pattern_char(r, c)) << r << ", " << c;
            EXPECT_EQ(screen::attr_at(r, c), 0x08) << r << ", " << c;
        };
        // The right-hand strip is two columns wide and starts one row below the top; the bottom
        // strip starts two columns in from the left and runs under the right-hand one.
        for (int r = top + 1; r <= bottom; ++r) {
            dark(r, right + 1);
            dark(r, right + 2);
        }
        for (int c = left + 2; c <= right + 2; ++c) dark(bottom + 1, c);
        // A box at the edge of the screen has no cell beyond its shadow. With right at 77 the
        // shadow ends in column 79, and column 80 must not be read.
        if (right + 1 < 80) {
            EXPECT_TRUE(untouched(top, right + 1));
        }
        if (bottom + 1 < 25) {
            EXPECT_TRUE(untouched(bottom + 1, left + 1));
        }
        if (bottom + 2 < 25) {
            EXPECT_TRUE(untouched(bottom + 2, left + 2));
        }
        if (right + 3 < 80) {
            EXPECT_TRUE(untouched(bottom + 1, right + 3));
        }
    }
    void expect_text(int row, int col, const std::string& text, std::uint8_t attr) {
        for (std::size_t i = 0; i < text.size(); ++i)
            expect_cell(row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attr);
    }
    // A "Oui" or "Non" face at column col, its initial in the hot colour.
    void expect_face(int row, int col, const std::string& word) {
        // Two blanks, three letters and two blanks make the seven cells of the loop, with the
        // initial at index 2.
        const std::string face = "  " + word + "  ";
        for (int i = 0; i < 7; ++i)
            expect_cell(row, col + i, static_cast<std::uint8_t>(face[i]), i == 2 ? kHotAttr : kFaceAttr);
    }
    // The selection shadow beside and below the face at col, or its blanks.
    void expect_selection(int row, int col, bool selected) {
        // The lower half block stands beside the face and the upper half blocks below it, one
        // column to the right. Unselected, the same eight cells must hold blanks, so a shadow left
        // behind by a move of the selection is caught.
        expect_cell(row, col + 7, selected ? kHalfLow : ' ', kShadeAttr);
        expect_text(row + 1, col + 1, std::string(7, selected ? kHalfHigh : ' '), kShadeAttr);
    }
};

std::string centred(const std::string& s, std::size_t n) {
    // The odd blank goes to the right: "fin" in 48 cells gets 22 before and 23 after. The text
    // must not be longer than n, as the subtraction is unsigned.
    std::size_t before = (n - s.size()) / 2;
    return std::string(before, ' ') + s + std::string(n - before - s.size(), ' ');
}

TEST_F(Dialog, ThreeShortLinesInMode2) {
    const std::vector<std::string> texts = {"Première ligne"_cp, "deux", "la troisième ligne"_cp};
    EXPECT_TRUE(run({K_ENTER}, notice(), lines_of(texts), Value(), 2).logical());
    ASSERT_EQ(rec->waits.size(), 1u);
    // The cursor shape is 0 while the dialog waits; run() has already checked that the former
    // shape came back afterwards.
    EXPECT_EQ(rec->waits[0].cursor, 0);
    show(0);
    expect_frame(8, 28, 15, 51);
    for (int c = 29; c <= 50; ++c) expect_cell(8, c, kDouble[1], kFrameAttr);  // no title
    for (int i = 0; i < 3; ++i) expect_text(9 + i, 29, centred(texts[i], 22), kLineAttr);
    // The row between the text and the buttons takes the frame's colour, not that of the lines.
    expect_text(12, 29, std::string(22, ' '), kFrameAttr);
    expect_face(13, 31, "Oui");
    expect_selection(13, 31, true);
    expect_face(13, 42, "Non");
    expect_selection(13, 42, false);
    expect_box_shadow(8, 28, 15, 51);
}

TEST_F(Dialog, ClosingNoticeLayoutInMode1) {
    const std::vector<std::string> texts = {"Le rapport ERREUR.LOG est écrit"_cp, std::string(46, '-'), "",
                                            "Appuyez sur Entrée", "fin"};
    EXPECT_TRUE(run({K_ENTER}, notice(), lines_of(texts), " Quitter ", 1).is_nil());
    show(0);
    // The longest line has 46 characters: left is (74 - 46) / 2 = 14 and right 14 + 46 + 3 = 63.
    // Five lines put the top at (19 - 5) / 2 = 7 and the bottom at 7 + 5 + 4 = 16.
    expect_frame(7, 14, 16, 63);
    expect_cell(7, 33, kDouble[1], kFrameAttr);
    expect_text(7, 34, " Quitter ", kTitleAttr);
    expect_cell(7, 43, kDouble[1], kFrameAttr);
    for (int i = 0; i < 5; ++i) expect_text(8 + i, 15, centred(texts[i], 48), kLineAttr);
    expect_text(14, 36, "  Ok  ", kFaceAttr);
    expect_cell(14, 42, kHalfLow, kShadeAttr);
    expect_text(15, 37, std::string(6, kHalfHigh), kShadeAttr);
    // The shadow below starts one column after the button, so the cell under its first column
    // stays blank.
    expect_cell(15, 36, ' ', kFrameAttr);
    expect_box_shadow(7, 14, 16, 63);
}

TEST_F(Dialog, BoxPlaceFollowsLineCountAndWidth) {
    // Widths 19 and 20 lie on either side of the switch from the fixed place to the centred one.
    // Both boxes are 24 columns wide, but the second starts at (74 - 20) / 2 = 27 instead of 28.
    const struct {
        int count, width;
        int top, bottom, left, right;
    } cases[] = {
        {1, 74, 9, 14, 0, 77},    // the shadow reaches column 79
        {19, 10, 0, 23, 28, 51},  // the shadow's bottom row is 24
        {4, 19, 7, 15, 28, 51},
        {2, 20, 8, 14, 27, 50},
        {0, 0, 9, 13, 28, 51},
        {25, 100, 0, 23, 0, 77},  // past the limits: 19 lines of 74 characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " lines of " << c.width);
        rec->waits.clear();
        std::vector<std::string> texts(c.count, std::string(c.width, 'a'));
        // The first line has a letter of its own, so a list shown from any other line would be
        // noticed.
        if (c.count > 0) texts[0] = std::string(c.width, 'b');
        run({K_ENTER}, notice(), lines_of(texts), Value(), 1);
        show(0);
        expect_frame(c.top, c.left, c.bottom, c.right);
        expect_box_shadow(c.top, c.left, c.bottom, c.right);
        if (c.count > 0) {
            const int W = c.right - c.left;
            const std::string shown = std::string(std::min(c.width, 74), 'b');
            expect_text(c.top + 1, c.left + 1, centred(shown, W - 1), kLineAttr);
        }
    }
}

TEST_F(Dialog, OuiAndNonFollowTheBoxWidth) {
    const struct {
        int width, oui, non;
    } cases[] = {
        {19, 31, 42},  // left 28, right 51: W 23
        {22, 29, 42},  // left 26, right 51: W 25, still beside the edges
        {23, 28, 42},  // left 25, right 51: W 26, H 13, around the middle
        {30, 28, 42},  // left 22, right 55: W 33, H 16
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        rec->waits.clear();
        run({K_ENTER}, notice(), lines_of({std::string(c.width, 'm')}), Value(), 3);
        show(0);
        expect_face(12, c.oui, "Oui");
        // In mode 3 the selection starts on "Non", so the shadow belongs there and "Oui" has the
        // blanks.
        expect_selection(12, c.oui, false);
        expect_face(12, c.non, "Non");
        expect_selection(12, c.non, true);
    }
}

TEST_F(Dialog, KeysOfEachMode) {
    const std::optional<double> none;
    // The number of waits tells how a key was taken. A letter that names the answer already
    // selected closes at once; one that names the other answer moves the selection and adds a wait
    // limited to 0.2 seconds. Tab and the side arrows move the selection, while Esc, Up and
    // unknown letters only cost a wait.
    const struct {
        int mode;
        std::vector<int> keys;
        Value result;
        std::vector<std::optional<double>> waits;
    } cases[] = {
        {1, {K_ENTER}, Value(), {none}},
        {1, {'o', K_TAB, 'n', K_ESC, K_ENTER}, Value(), {none, none, none, none, none}},
        {7, {'o', K_ENTER}, Value(), {none, none}},
        {2, {K_ENTER}, true, {none}},
        {3, {K_ENTER}, false, {none}},
        {2, {'o'}, true, {none}},
        {2, {'O'}, true, {none}},
        {3, {'o'}, true, {none, 0.2}},
        {3, {'O'}, true, {none, 0.2}},
        {2, {'n'}, false, {none, 0.2}},
        {2, {'N'}, false, {none, 0.2}},
        {3, {'n'}, false, {none}},
        {3, {'o', 'n'}, true, {none, 0.2}},  // the key of the pause is dropped
        {2, {K_TAB, K_TAB, K_ENTER}, true, {none, none, none}},
        {2, {K_TAB, K_ENTER}, false, {none, none}},
        {2, {K_RIGHT, K_ENTER}, false, {none, none}},
        {3, {K_LEFT, K_ENTER}, true, {none, none}},
        {2, {K_ESC, 'x', K_UP, K_ENTER}, true, {none, none, none, none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", first key " << c.keys[0]);
        rec->waits.clear();
        Value result = run(c.keys, notice(), lines_of({"Sur ?"}), Value(), c.mode);
        // A plain test of truth would not tell the Nil of the one-button modes from the false of
        // "Non".
        EXPECT_TRUE(result.exactly_equals(c.result));
        ASSERT_EQ(rec->waits.size(), c.waits.size());
        for (std::size_t i = 0; i < c.waits.size(); ++i) EXPECT_EQ(rec->waits[i].limit, c.waits[i]) << i;
    }
}

TEST_F(Dialog, OtherModesShowTheOkButton) {
    // 2.5 would show "Oui" and "Non" if the mode were cut to a whole number before it is compared.
    run({K_ENTER}, notice(), lines_of({"Sur ?"}), Value(), 2.5);
    show(0);
    // One line: top 9, left 28, W 23, H 11; "  Ok  " at row 12, column 37.
    expect_text(12, 37, "  Ok  ", kFaceAttr);
    expect_cell(12, 43, kHalfLow, kShadeAttr);
}

TEST_F(Dialog, SelectionShadowFollowsTheSelection) {
    run({K_TAB, K_TAB, K_ENTER}, notice(), lines_of({"a", "b", "c"}), Value(), 2);
    ASSERT_EQ(rec->waits.size(), 3u);
    // Each wait holds the screen as it was before its key was read: at the start, after the first
    // Tab, and after the second.
    const bool on_oui[] = {true, false, true};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        show(i);
        expect_selection(13, 31, on_oui[i]);
        expect_selection(13, 42, !on_oui[i]);
    }
    rec->waits.clear();
    run({'o'}, notice(), lines_of({"a", "b", "c"}), Value(), 3);
    show(1);  // during the pause
    expect_selection(13, 31, true);
    expect_selection(13, 42, false);
}

TEST_F(Dialog, F1CallsTheBoundHandlerAndKeepsWaiting) {
    std::vector<Value> seen;
    // The block holds a reference to `seen`, a local, so it must not stay bound once the test is
    // over; binding Nil further down takes it away.
    SETKEY(K_F1, Value::block([&](std::span<Value> a) {
        seen.assign(a.begin(), a.end());
        return Value();
    }));
    EXPECT_TRUE(run({K_F1, K_ENTER}, notice(), lines_of({"a"}), Value(), 1).is_nil());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text(), "DIALOG");
    EXPECT_EQ(seen[1].num(), 0);
    EXPECT_TRUE(seen[2].is_text());
    EXPECT_EQ(seen[2].text(), "");
    // F1 used up one wait and Enter the other, so the handler's return did not close the dialog.
    EXPECT_EQ(rec->waits.size(), 2u);

    SETKEY(K_F1, Value());
    rec->waits.clear();
    // With nothing bound, F1 is passed over, and the false comes from Enter on "Non".
    EXPECT_FALSE(run({K_F1, K_ENTER}, notice(), lines_of({"a"}), Value(), 3).logical());
    EXPECT_EQ(rec->waits.size(), 2u);
}

TEST_F(Dialog, ToneOnlyWhenTheBeepFlagIsTrue) {
    // The argument wins over the record only when it is logical: false silences a record that says
    // true, while Nil and the text "oui" leave the record's own flag in force.
    const struct {
        Value in_record, argument;
        bool tone;
    } cases[] = {
        {false, Value(), false}, {Value(), Value(), false}, {true, Value(), true},
        {true, false, false},    {false, true, true},       {Value(), "oui", false},
    };
    for (const auto& c : cases) {
        rec->tones.clear();
        Value config = notice();
        config.store(DLG_BEEP, c.in_record);
        run({K_ENTER}, config, lines_of({"a"}), Value(), 1, Value(), Value(), c.argument);
        if (c.tone) {
            ASSERT_EQ(rec->tones.size(), 1u);
            EXPECT_EQ(rec->tones[0], std::make_pair(80.0, 12.0));
        } else {
            EXPECT_TRUE(rec->tones.empty());
        }
        if (c.argument.is_logical()) {
            // A logical argument also stays in the record, where a later call without one will
            // find it.
            EXPECT_TRUE(config.at(DLG_BEEP).exactly_equals(c.argument));
        }
    }
}

TEST_F(Dialog, OverridesAreWrittenIntoTheConfiguration) {
    Value config = Value::array(
        {kDouble, Value::array({"N/R", "BG+*/R", "W+/R", "W+/B", "R+/B", Value()}), false});
    const std::string single = "┌─┐│┘─└│"_cp;
    // Positions left blank in the colour text keep the record's colours: only the fourth, the
    // button face, changes here.
    run({K_ENTER}, config, lines_of({"a"}), Value(), 1, single, ",, ,B/W", true);
    EXPECT_EQ(config.at(DLG_FRAME).text(), single);
    // This is the array inside the record, not a copy, so the check after the second call sees the
    // new shadow colour through it.
    Value colours = config.at(DLG_COLOURS);
    EXPECT_EQ(colours.at(3).text(), "W+/R");
    EXPECT_EQ(colours.at(4).text(), "B/W");
    // The shadow was Nil in the record; it is completed as "N" on the background of the frame's
    // colour, "N/R".
    EXPECT_EQ(colours.at(6).text(), "N/R");
    EXPECT_TRUE(config.at(DLG_BEEP).logical());
    show(0);
    expect_cell(9, 28, single[0], kFrameAttr);
    expect_text(12, 37, "  Ok  ", 0x71);

    // A later call on the same record puts the shadow on the new background.
    run({K_ENTER}, config, lines_of({"a"}), Value(), 1, Value(), "N/B");
    EXPECT_EQ(colours.at(6).text(), "N/B");
    // The waits were not cleared between the two calls, so the second call's screen is number 1.
    show(1);
    expect_cell(12, 43, kHalfLow, 0x10);
}

TEST_F(Dialog, WorksWithoutConfigurationAndWithAColourWithoutSlash) {
    // Mode 2 starts on "Oui", so 'o' answers at once and this single key is enough.
    EXPECT_TRUE(run({'o'}, Value(), lines_of({"a"}), Value(), 2, kDouble, "N/R,,W+/R,W+/B,R+/B").logical());
    show(0);
    expect_frame(9, 28, 14, 51);
    expect_selection(12, 31, true);  // the shadow colour is "N" on red

    Value config = notice();
    config.at(DLG_COLOURS).store(1, "W");
    rec->waits.clear();
    run({K_ENTER}, config, lines_of({"a"}), Value(), 1);
    // "W" names no background, so the shadow stays a bare "N": black on black, 00h, where it is
    // drawn.
    EXPECT_EQ(config.at(DLG_COLOURS).at(6).text(), "N");
    show(0);
    expect_cell(9, 28, kDouble[0], 0x07);
    expect_cell(12, 43, kHalfLow, 0x00);
}

TEST_F(Dialog, ALongTitleStaysOnTheTopEdge) {
    run({K_ENTER}, notice(), lines_of({"a"}), std::string(40, 'T'), 1);
    show(0);
    // The edge has 24 columns, 28 to 51, corners included, and the title is cut to them. Column 52
    // lies outside the box and, on the top row, outside its shadow too.
    expect_text(9, 28, std::string(24, 'T'), kTitleAttr);
    EXPECT_TRUE(untouched(9, 52));
}

// Half of x, rounded down, as the box's layout takes every half.
int half_down(int x) { return static_cast<int>(std::floor(x / 2.0)); }

// The box of n lines whose longest has w characters, placed as the dialog's
// layout says: centred when w is 20 or more, else 24 columns from 28.
struct Box {
    // W is the distance between the side edges, so the inside is W - 1 cells wide. Edges at 28 and
    // 51 give W 23, 22 inner cells and H 11.
    int top, left, bottom, right, W, H;
};
// Takes n up to 19 and w up to 74 without cutting them to those limits, so callers must stay
// within them.
Box box_for(int n, int w) {
    Box b{};
    // Besides its n lines the box has five rows: two edges, a blank one, the buttons and their
    // shadow. With the box's own shadow that makes n + 6 of the 25 rows, which leaves 19 - n to
    // share above and below.
    b.top = half_down(19 - n);
    b.bottom = b.top + n + 4;
    // Edges, one blank on each side and the two shadow columns add 6 to the text, so 80 - 6 - w
    // columns are left over, and half of them go to the left.
    b.left = w >= 20 ? half_down(74 - w) : 28;
    b.right = w >= 20 ? b.left + w + 3 : 51;
    b.W = b.right - b.left;
    b.H = half_down(b.W);
    return b;
}

// Every title from the empty one to one as wide as the whole top edge,
// corners included, on boxes of odd and even widths W: a title of L
// characters starts at left + (W - L + 1) / 2, rounded down, and the top
// edge stays whole on both sides of it.
TEST_F(Dialog, TitlesOfEveryLengthAreCentredOnTheTopEdge) {
    for (int w : {0, 19, 20, 21, 22, 23, 46, 47, 72, 73, 74}) {
        const Box b = box_for(1, w);
        for (int L = 0; L <= b.W + 1; ++L) {
            SCOPED_TRACE(testing::Message() << "box width " << b.W << ", title of " << L);
            rec->waits.clear();
            const std::string title = letters(L);
            run({K_ENTER}, notice(), lines_of({std::string(w, 'm')}), title, 1);
            show(0);
            // In the box from 28 to 51 a title of 4 starts at 28 + (23 - 4 + 1) / 2 = 38, with
            // nine edge cells on each side. A title of W + 1 starts on the left corner and covers
            // the right one as well.
            const int from = b.left + half_down(b.W - L + 1);
            for (int c = b.left; c <= b.right; ++c) {
                if (c >= from && c < from + L)
                    expect_cell(b.top, c, title[c - from], kTitleAttr);
                else
                    expect_cell(b.top, c, kDouble[c == b.left ? 0 : c == b.right ? 2 : 1], kFrameAttr);
            }
        }
    }
}

// For every longest line from 0 to 74 characters, lines of every length up
// to it: each fills the inside of the box from edge to edge, with
// (W - 1 - length) / 2 blanks, rounded down, on its left and the rest on its
// right; "  Ok  " stands at left - 2 + H on the row after the blank one.
TEST_F(Dialog, LinesOfEveryLengthAreCentredInTheBox) {
    for (int w = 0; w <= 74; ++w) {
        // Lengths go in groups of 18 because the dialog shows 19 lines at most, and the longest
        // line, which sets the width, takes one of them in each group.
        for (int shortest = 0; shortest <= w; shortest += 18) {
            std::vector<std::string> texts = {letters(w, 'a')};
            for (int len = shortest; len <= std::min(w, shortest + 17); ++len) texts.push_back(letters(len));
            const int n = static_cast<int>(texts.size());
            const Box b = box_for(n, w);
            SCOPED_TRACE(testing::Message() << "longest " << w << ", lines from " << shortest);
            rec->waits.clear();
            run({K_ENTER}, notice(), lines_of(texts), Value(), 1);
            show(0);
            for (int i = 1; i <= n; ++i) {
                const std::string& text = texts[i - 1];
                const int len = static_cast<int>(text.size());
                const int from = b.left + 1 + half_down(b.W - 1 - len);
                const int row = b.top + i;
                expect_cell(row, b.left, kDouble[7], kFrameAttr);
                expect_cell(row, b.right, kDouble[3], kFrameAttr);
                for (int c = b.left + 1; c < b.right; ++c)
                    expect_cell(row, c, c >= from && c < from + len ? text[c - from] : ' ', kLineAttr);
            }
            // B is the button row and X the button's first column. With the longest line empty,
            // left is 28 and H 11, so X is 37: blanks fill 29 to 36, the button 37 to 42, its
            // shadow 43, and blanks again 44 to 50.
            const int B = b.top + n + 2, X = b.left - 2 + b.H;
            expect_text(B, b.left + 1, std::string(X - b.left - 1, ' '), kFrameAttr);
            expect_text(B, X, "  Ok  ", kFaceAttr);
            expect_cell(B, X + 6, kHalfLow, kShadeAttr);
            expect_text(B, X + 7, std::string(b.right - X - 7, ' '), kFrameAttr);
            expect_cell(B + 1, X, ' ', kFrameAttr);
            expect_text(B + 1, X + 1, std::string(6, kHalfHigh), kShadeAttr);
            expect_cell(B + 1, X + 7, ' ', kFrameAttr);
        }
    }
}

// "Oui" and "Non" on every box width: beside the edges while W is 25 or
// less, around the middle H otherwise.
TEST_F(Dialog, OuiAndNonOnEveryBoxWidth) {
    for (int w = 0; w <= 74; ++w) {
        const Box b = box_for(1, w);
        // The switch falls between w = 22 and w = 23. At W 25 the faces start at 29 and 42, at W
        // 26 at 28 and 42; from there on they stay 14 columns apart, however wide the box.
        const int oui = b.W <= 25 ? b.left + 3 : b.left + b.H - 10;
        const int non = b.W <= 25 ? b.right - 9 : b.left + b.H + 4;
        SCOPED_TRACE(testing::Message() << "longest " << w << ", box width " << b.W);
        rec->waits.clear();
        run({K_ENTER}, notice(), lines_of({std::string(w, 'm')}), Value(), 2);
        show(0);
        const int B = b.top + 3;
        expect_text(B, b.left + 1, std::string(oui - b.left - 1, ' '), kFrameAttr);
        expect_face(B, oui, "Oui");
        expect_selection(B, oui, true);
        // A face and the shadow cell beside it take 8 columns, so the gap starts at oui + 8. At W
        // 23 it is three cells wide, 39 to 41.
        expect_text(B, oui + 8, std::string(non - oui - 8, ' '), kFrameAttr);
        expect_face(B, non, "Non");
        expect_selection(B, non, false);
        expect_text(B, non + 8, std::string(b.right - non - 8, ' '), kFrameAttr);
    }
}

TEST(Shadow, DarkensTwoStripsAndKeepsTheCharacters) {
    // The third case lies past the right and bottom of the screen, so no cell may change. In the
    // last one the side strip has no rows, and the bottom strip is the single cell 0, 0; of 170h
    // only the low byte is used. A text as attribute gives the same 08h as Nil.
    const struct {
        int top, left, bottom, right;
        Value attribute;
        std::uint8_t expected;
    } cases[] = {
        {4, 7, 17, 75, Value(), 0x08}, {1, 1, 3, 5, 0x1E, 0x1E}, {20, 70, 26, 85, "x", 0x08}, {0, 0, 0, 0, 0x170, 0x70},
    };
    for (const auto& c : cases) {
        // This test has no fixture to prepare the screen, so it resets and fills it for each case.
        screen::reset();
        for (int r = 0; r < 25; ++r)
            for (int col = 0; col < 80; ++col) screen::put(r, col, 'a' + (r + col) % 26, 0x17);
        SHADOW(c.top, c.left, c.bottom, c.right, c.attribute);
        for (int r = 0; r < 25; ++r)
            for (int col = 0; col < 80; ++col) {
                // Here right and bottom are the last column and row of the shadow itself. Top + 1,
                // left + 2, bottom + 1 and right + 2 of a box give the cells that
                // expect_box_shadow looks for.
                const bool strip = (r >= c.top && r < c.bottom && col >= c.right - 1 && col <= c.right) ||
                                   (r == c.bottom && col >= c.left && col <= c.right);
                ASSERT_EQ(screen::char_at(r, col), 'a' + (r + col) % 26);
                ASSERT_EQ(screen::attr_at(r, col), strip ? c.expected : 0x17) << r << ", " << col;
            }
    }
}

}  // namespace
}  // namespace gesterr
