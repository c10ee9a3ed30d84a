#include <gtest/gtest.h>

#include "platform/rt/cp437.h"
#include "tests/ui/button_cells.h"
#include "tests/ui/recorder.h"
#include "ui/button.h"

namespace gesterr {
namespace {

using test::Attrs;
using test::letters;
constexpr Attrs kDefaults{0x1F, 0x1C, 0x19, 0x1F, 0x10};

const std::string kFrame = "┌─┐│┘─└│"_cp;

class Button : public test::ScreenTest {
protected:
    // The button as test::expect_button has it, with the inner cells after
    // the caption and every cell around the frame untouched.
    void expect_button(int r, int c, int w, const std::string& caption, int hot, bool down, Attrs a) {
        test::expect_button(r, c, w, caption, hot, down, a);
        for (int k = c + 1 + static_cast<int>(caption.size()); k <= c + w; ++k)
            EXPECT_TRUE(untouched(r + 1, k)) << "inner cell " << k;
        for (int k = c - 1; k <= c + w + 2; ++k) {
            EXPECT_TRUE(untouched(r - 1, k)) << "above, column " << k;
            EXPECT_TRUE(untouched(r + 3, k)) << "below, column " << k;
        }
        for (int k = r; k <= r + 2; ++k) {
            EXPECT_TRUE(untouched(k, c - 1)) << "left, row " << k;
            EXPECT_TRUE(untouched(k, c + w + 2)) << "right, row " << k;
        }
    }
    // DISPBUTTON, and the colour in force must come back unchanged.
    Value disp(const Value& list, const Value& ids, const Value& press = {}, const Value& redraw = {}) {
        Value result = DISPBUTTON(list, ids, press, redraw);
        EXPECT_EQ(SETCOLOR(), kColour);
        return result;
    }
};

TEST_F(Button, RetryCaptionStandsWhereTheErrorDialogNeedsIt) {
    Value list = Value::reference();
    NEWBUTTON(list, 1, "      ~Réessayer      "_cp, Value(), 4, 50);
    disp(list, Value(), Value(), true);
    EXPECT_EQ(screen::char_at(4, 50), static_cast<std::uint8_t>(kFrame[0]));
    EXPECT_EQ(screen::char_at(6, 72), static_cast<std::uint8_t>(kFrame[4]));
    EXPECT_TRUE(untouched(4, 73));
    EXPECT_TRUE(untouched(7, 50));
    EXPECT_EQ(screen::char_at(5, 57), 'R');
    EXPECT_EQ(screen::attr_at(5, 57), kDefaults.hot);
    EXPECT_EQ(screen::attr_at(5, 56), kDefaults.raised);
    EXPECT_EQ(screen::attr_at(5, 58), kDefaults.raised);
}

// Caption, width, then what must show: caption, inner width, hot position.
struct Shape {
    const char* caption;
    Value width;
    const char* shown;
    int inner, hot;
};

TEST_F(Button, CaptionsMarksAndWidthsDrawRaisedAndSunken) {
    const Shape shapes[] = {
        {"      ~Réessayer      ", Value(), "      Réessayer      ", 21, 7},
        {"Quitter", Value(), "Quitter", 7, 0},
        {"Fin~", Value(), "Fin", 3, 4},  // empty hot letter: the right edge stays
        {"~A~B", Value(), "AB", 2, 1},
        {"~Abcdefghij", 8, "Abcdef", 6, 1},
        {"abcde~fghij", 8, "abcdef", 6, 6},  // the hot letter in the last inner cell stays
        {"abcdef~ghij", 8, "abcdef", 6, 0},  // the hot letter was cut away
        {"~Oui", 12, "Oui", 10, 1},          // seven inner cells keep the screen
        {"Oui", 0, "Oui", 3, 0},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.caption);
        paint();
        Value list = Value::reference();
        NEWBUTTON(list, "b", cp437::from_host(s.caption), Value(), 10, 20, s.width);
        const std::string shown = cp437::from_host(s.shown);
        disp(list, Value(), Value(), true);
        expect_button(10, 20, s.inner, shown, s.hot, false, kDefaults);
        EXPECT_EQ(disp(list, Value::array({"b"}), true).text(), "b");
        expect_button(10, 20, s.inner, shown, s.hot, true, kDefaults);
        disp(list, Value::array({"b"}), false);
        expect_button(10, 20, s.inner, shown, s.hot, false, kDefaults);
    }
}

// Every caption length from 0 to 76 without a width, at column 1 (the right
// edge at most at column 78, so that column 79 shows nothing drawn past it),
// with the hot mark before each character, after the last one, or nowhere:
// the inner width is the caption's length, the caption starts in the cell
// after the left edge, and the k-th character, the hot letter, stands at
// column c + k.
TEST_F(Button, CaptionsOfEveryLengthFitTheirFrame) {
    for (int len = 0; len <= 76; ++len)
        for (int k = 0; k <= len + 1; ++k) {  // k = 0: no mark
            SCOPED_TRACE(testing::Message() << "caption of " << len << ", hot position " << k);
            const std::string caption = letters(len);
            const std::string passed = k == 0 ? caption : caption.substr(0, k - 1) + "~" + caption.substr(k - 1);
            paint();
            Value list = Value::reference();
            NEWBUTTON(list, 1, passed, Value(), 10, 1);
            disp(list, Value(), Value(), true);
            expect_button(10, 1, len, caption, k, false, kDefaults);
            disp(list, Value::array({1}), true);
            expect_button(10, 1, len, caption, k, true, kDefaults);
        }
}

// Every width from 2 to 78 with captions of every length up to two past
// its inner width, the hot mark in the middle: the inner width is the width
// less the two edges, a longer caption is cut to it, and a hot letter that
// the cut took away is not drawn.
TEST_F(Button, EveryWidthCutsTheCaptionToItsInside) {
    for (int width = 2; width <= 78; ++width) {
        const int inner = width - 2;
        for (int len = 0; len <= inner + 2; ++len) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", caption of " << len);
            const std::string caption = letters(len);
            const int mark = (len + 1) / 2;
            const std::string passed =
                mark == 0 ? caption : caption.substr(0, mark - 1) + "~" + caption.substr(mark - 1);
            const std::string shown = caption.substr(0, std::min(len, inner));
            const int hot = mark > inner ? 0 : mark;
            paint();
            Value list = Value::reference();
            NEWBUTTON(list, 1, passed, Value(), 10, 1, width);
            disp(list, Value(), Value(), true);
            expect_button(10, 1, inner, shown, hot, false, kDefaults);
        }
    }
}

TEST_F(Button, ColourTextsChangeOnlyTheirPositions) {
    const struct {
        Value colours;
        Attrs attrs;
    } cases[] = {
        {"W+/R, G+/R, R+/R, W+/R, N/R", {0x4F, 0x4A, 0x4C, 0x4F, 0x40}},
        {",  ,B/W", {0x1F, 0x1C, 0x71, 0x1F, 0x10}},
        {",,,,G/N", {0x1F, 0x1C, 0x19, 0x1F, 0x02}},
        {" , ,\t,,", kDefaults},
        {"", kDefaults},
        {5, kDefaults},
        {"R/G,R/G,R/G,R/G,R/G,W/W", {0x24, 0x24, 0x24, 0x24, 0x24}},  // a sixth is ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours.text());
        paint();
        Value list = Value::reference();
        NEWBUTTON(list, 1, "~Ok", Value(), 2, 2, Value(), c.colours);
        disp(list, Value(), Value(), true);
        expect_button(2, 2, 2, "Ok", 1, false, c.attrs);
        disp(list, Value::array({1}));
        expect_button(2, 2, 2, "Ok", 1, true, c.attrs);
    }
}

TEST_F(Button, TheResultNamesTheButtonFoundForTheLastIdentifier) {
    const struct {
        Value ids;
        Value result;
    } cases[] = {
        {Value::array({3, 9}), Value()},
        {Value::array({9, 3}), 3},
        {Value::array({3}), 3},
        {Value::array({9}), Value()},
    };
    for (const auto& c : cases) {
        paint();
        Value list = Value::reference();
        NEWBUTTON(list, 3, "~Trois", Value(), 5, 5);
        EXPECT_TRUE(disp(list, c.ids).exactly_equals(c.result));
        if (c.result.is_nil() && LEN(c.ids) == 1) {
            EXPECT_TRUE(untouched(5, 5));
        } else {
            expect_button(5, 5, 5, "Trois", 1, true, kDefaults);
            EXPECT_TRUE(list.at(1).at(BTN_DOWN).logical());
        }
    }
    Value list = Value::reference();
    NEWBUTTON(list, 3, "~Trois", Value(), 5, 5);
    EXPECT_TRUE(disp(list, Value()).is_nil());
    EXPECT_TRUE(disp(list, Value::array()).is_nil());
    EXPECT_TRUE(untouched(5, 5));
}

TEST_F(Button, TheFirstOfTwoEqualIdentifiersIsActedOn) {
    Value list = Value::reference();
    NEWBUTTON(list, 1, "~Un", Value(), 2, 2);
    NEWBUTTON(list, 1, "~Deux", Value(), 8, 2);
    disp(list, Value::array({1}), true);
    expect_button(2, 2, 2, "Un", 1, true, kDefaults);
    EXPECT_TRUE(untouched(9, 3));
    EXPECT_FALSE(list.at(2).at(BTN_DOWN).logical());
}

TEST_F(Button, PressRedrawsADownButtonAndToggleGoesBothWays) {
    Value list = Value::reference();
    NEWBUTTON(list, 1, "~Un", true, 2, 2);
    screen::put(3, 3, 'X', 0x07);
    disp(list, Value::array({1}), true);
    expect_button(2, 2, 2, "Un", 1, true, kDefaults);
    EXPECT_TRUE(list.at(1).at(BTN_DOWN).logical());

    disp(list, Value::array({1}), "toggle");
    expect_button(2, 2, 2, "Un", 1, false, kDefaults);
    EXPECT_FALSE(list.at(1).at(BTN_DOWN).logical());
    disp(list, Value::array({1}));
    expect_button(2, 2, 2, "Un", 1, true, kDefaults);
    EXPECT_TRUE(list.at(1).at(BTN_DOWN).logical());
}

TEST_F(Button, RedrawShowsEveryStateAndIgnoresTheIdentifiers) {
    Value list = Value::reference();
    NEWBUTTON(list, 1, "~Un", Value(), 2, 2);
    NEWBUTTON(list, 2, "~Deux", true, 8, 2);
    NEWBUTTON(list, 3, "~Trois", 1, 14, 2);  // not logical: raised
    EXPECT_TRUE(disp(list, Value::array({1, 2}), true, true).is_nil());
    expect_button(2, 2, 2, "Un", 1, false, kDefaults);
    expect_button(8, 2, 4, "Deux", 1, true, kDefaults);
    expect_button(14, 2, 5, "Trois", 1, false, kDefaults);
    EXPECT_FALSE(list.at(1).at(BTN_DOWN).logical());
    EXPECT_TRUE(list.at(2).at(BTN_DOWN).logical());
    EXPECT_FALSE(list.at(3).at(BTN_DOWN).logical());
}

TEST_F(Button, TheListIsMadeWhenEmptyAndGrowsAfterwards) {
    for (Value list : {Value::reference(), Value::reference(Value::array()), Value::reference(0)}) {
        NEWBUTTON(list, 1, "A~", Value(), 0, 0);
        ASSERT_EQ(LEN(list), 1u);
        NEWBUTTON(list, 2, "B", Value(), 0, 0);
        ASSERT_EQ(LEN(list), 2u);
        EXPECT_EQ(list.at(1).at(BTN_HOTKEY).text(), "");
        EXPECT_TRUE(list.at(1).at(BTN_HOTKEY).is_text());
        EXPECT_TRUE(list.at(2).at(BTN_HOTKEY).is_nil());
        EXPECT_EQ(list.at(2).at(BTN_ID).num(), 2);
    }
    Value shared = Value::array();
    Value same = shared;
    NEWBUTTON(Value::reference(shared), 1, "A", Value(), 0, 0);
    EXPECT_EQ(LEN(same), 0u);  // an empty list is replaced, not filled
}

}  // namespace
}  // namespace gesterr
