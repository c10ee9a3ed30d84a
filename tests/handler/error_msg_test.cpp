#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handler/error_msg.h"
#include "platform/rt/cp437.h"
#include "tests/ui/button_cells.h"
#include "tests/ui/recorder.h"

namespace gesterr {
namespace {

using test::expect_cell;
using test::letters;

// "W+/R, G+/R, R+/R, W+/R, N/R"
constexpr test::Attrs kButton{0x4F, 0x4A, 0x4C, 0x4F, 0x40};
constexpr std::uint8_t kBox = 0x4E, kTitle = 0xCB, kLine = 0x4F, kLast = 0x4A;

struct Choice {
    const char* caption;
    int hot;
};
const Choice kChoices[] = {
    {"      Réessayer      ", 7}, {"  Action par défaut  ", 3}, {" Stopper l'opération ", 2}, {"Quitter l'application", 1}};

class ErrorMsg : public test::ScreenTest {
protected:
    // Runs the dialog on the painted screen; each call must leave the
    // screen, the colour and the cursor shape exactly as they were.
    int run(std::vector<int> keys, const std::vector<std::string>& lines, std::array<bool, 2> disabled = {},
            const std::string& title = " Problème ! "_cp) {
        paint();
        rec->keys.assign(keys.begin(), keys.end());
        const int choice = ERROR_MSG(title, lines, disabled);
        expect_all_restored();
        return choice;
    }
    void show(std::size_t i) {
        ASSERT_LT(i, rec->waits.size());
        RESTSCREEN(0, 0, 24, 79, rec->waits[i].cells);
    }
    // Button `id` (1 to 4) raised or sunken; sunken ones show no hot letter.
    void expect_choice(int id, bool down) {
        const Choice& c = kChoices[id - 1];
        test::expect_button(4 + 3 * (id - 1), 50, 21, cp437::from_host(c.caption), c.hot, down, kButton);
    }
    void expect_text(int row, int col, const std::string& text, std::uint8_t attr) {
        for (std::size_t i = 0; i < text.size(); ++i)
            expect_cell(row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attr);
    }
    const std::vector<std::string> four_ = {"Erreur BASE/1233", "", "", "Que voulez-vous faire ?"};
};

TEST_F(ErrorMsg, BoxTitleLinesButtonsAndShadow) {
    EXPECT_EQ(run({'q'}, four_), 4);
    ASSERT_EQ(rec->waits.size(), 2u);
    EXPECT_EQ(rec->waits[0].cursor, 0);
    ASSERT_EQ(rec->tones.size(), 1u);
    EXPECT_EQ(rec->tones[0], std::make_pair(80.0, 12.0));
    show(0);
    const std::string frame = "┌─┐│┘─└│"_cp;
    expect_cell(3, 5, frame[0], kBox);
    expect_cell(3, 73, frame[2], kBox);
    expect_cell(16, 73, frame[4], kBox);
    expect_cell(16, 5, frame[6], kBox);
    expect_cell(3, 34, frame[1], kBox);
    expect_text(3, 35, " Problème ! "_cp, kTitle);
    expect_cell(3, 47, frame[1], kBox);
    for (int r = 4; r <= 15; ++r) {
        expect_cell(r, 5, frame[7], kBox);
        expect_cell(r, 73, frame[3], kBox);
    }
    expect_text(5, 7, "Erreur BASE/1233", kLine);
    expect_text(8, 7, "Que voulez-vous faire ?", kLast);
    expect_text(12, 6, std::string(44, ' '), kBox);
    for (int id = 1; id <= 4; ++id) expect_choice(id, false);
    for (int r = 4; r <= 16; ++r)
        for (int c : {74, 75}) {
            EXPECT_EQ(screen::char_at(r, c), pattern_char(r, c));
            EXPECT_EQ(screen::attr_at(r, c), 0x08) << r << ", " << c;
        }
    for (int c = 7; c <= 75; ++c) {
        EXPECT_EQ(screen::char_at(17, c), pattern_char(17, c));
        EXPECT_EQ(screen::attr_at(17, c), 0x08) << c;
    }
    for (auto [r, c] : {std::pair{17, 6}, {17, 5}, {3, 74}, {3, 75}, {18, 7}, {16, 76}, {2, 5}, {10, 4}})
        EXPECT_TRUE(untouched(r, c)) << r << ", " << c;
}

TEST_F(ErrorMsg, LettersChooseInEitherCase) {
    const struct {
        int key, choice;
    } cases[] = {{'R', 1}, {'r', 1}, {'A', 2}, {'a', 2}, {'S', 3}, {'s', 3}, {'Q', 4}, {'q', 4}};
    for (const auto& c : cases) {
        rec->waits.clear();
        EXPECT_EQ(run({c.key}, four_), c.choice) << char(c.key);
    }
}

TEST_F(ErrorMsg, LockedChoicesAreSunkenAndTheirLettersIgnored) {
    const std::vector<int> keys = {'R', 'a', 'r', 'A', K_ENTER, K_ESC, K_LEFT, K_RIGHT, K_UP, K_F1, -1, 'x', 's'};
    EXPECT_EQ(run(keys, four_, {true, true}), 3);
    ASSERT_EQ(rec->waits.size(), keys.size() + 1);
    show(0);
    expect_choice(1, true);
    expect_choice(2, true);
    expect_choice(3, false);
    expect_choice(4, false);

    rec->waits.clear();
    EXPECT_EQ(run({'a', 'R'}, four_, {false, true}), 1);
    EXPECT_EQ(rec->waits.size(), 3u);
}

TEST_F(ErrorMsg, TheChosenButtonIsShownPressedForHalfASecond) {
    EXPECT_EQ(run({'a'}, four_), 2);
    ASSERT_EQ(rec->waits.size(), 2u);
    EXPECT_FALSE(rec->waits[0].limit);
    EXPECT_EQ(rec->waits[1].limit, 0.5);
    show(1);
    expect_choice(1, false);
    expect_choice(2, true);
    expect_choice(3, false);
    expect_choice(4, false);
}

TEST_F(ErrorMsg, TheKeyOfTheHalfSecondIsConsumed) {
    EXPECT_EQ(run({'s', 'x'}, four_), 3);
    EXPECT_TRUE(rec->keys.empty());
    EXPECT_EQ(LASTKEY(), 'x');
    EXPECT_EQ(INKEY(), 0);

    // Keys typed ahead go the same way: the second one is the half second's.
    rec->waits.clear();
    KEYBOARD_PUSH('Q');
    KEYBOARD_PUSH(K_ENTER);
    EXPECT_EQ(run({}, four_), 4);
    EXPECT_TRUE(rec->waits.empty());
    EXPECT_EQ(INKEY(), 0);
}

TEST_F(ErrorMsg, TheLastLineIsTheCallToChoose) {
    std::vector<std::string> ten(9, "ligne");
    ten.push_back("Choix ?");
    run({'s'}, ten);
    show(0);
    expect_text(13, 7, "ligne", kLine);
    expect_text(14, 7, "Choix ?", kLast);
}

TEST_F(ErrorMsg, LongTextsAreCutAtTheEdgeOfTheRegion) {
    std::vector<std::string> lines(14, std::string(80, 'x'));
    run({'s'}, lines, {}, std::string(60, 'T'));
    show(0);
    // Rows 5 to 17 of the region take a line each, cut at column 75; the
    // buttons drawn after the lines cover columns 50 to 72.
    for (int r = 5; r <= 17; ++r) {
        expect_cell(r, 49, 'x', kLine);
        expect_cell(r, 75, 'x', kLine);
        EXPECT_TRUE(untouched(r, 76)) << r;
    }
    expect_cell(3, 75, 'T', kTitle);
    EXPECT_TRUE(untouched(3, 76));
    EXPECT_TRUE(untouched(18, 7));  // the fourteenth line falls outside
    expect_choice(1, false);
}

const std::string kSingle = "┌─┐│┘─└│"_cp;

// Titles of every length from the empty one to the right edge of the saved
// region: the title starts at column 35, and the top edge, corner and
// shadow-free row 3 stand around it as drawn.
TEST_F(ErrorMsg, TitlesOfEveryLengthStartAtColumn35) {
    for (int len = 0; len <= 41; ++len) {
        SCOPED_TRACE(testing::Message() << "title of " << len);
        rec->waits.clear();
        const std::string title = letters(len);
        run({'s'}, four_, {}, title);
        show(0);
        expect_cell(3, 5, kSingle[0], kBox);
        for (int c = 6; c <= 75; ++c) {
            if (c >= 35 && c < 35 + len)
                expect_cell(3, c, title[c - 35], kTitle);
            else if (c < 73)
                expect_cell(3, c, kSingle[1], kBox);
            else if (c == 73)
                expect_cell(3, c, kSingle[2], kBox);
            else
                EXPECT_TRUE(untouched(3, c)) << c;
        }
        EXPECT_TRUE(untouched(3, 76));
    }
}

// Message lines of every length up to the region's right edge, from column
// 7: the first line in its colour, the last one in the colour of the call to
// choose; blanks after them up to the buttons, which cover columns 50 to 72;
// the right edge at 73 and the shadow at 74 and 75 until a line reaches them.
TEST_F(ErrorMsg, MessageLinesOfEveryLengthStartAtColumn7) {
    for (int len = 0; len <= 69; ++len) {
        SCOPED_TRACE(testing::Message() << "lines of " << len);
        rec->waits.clear();
        const std::string first = letters(len), last = letters(len, 'a');
        run({'s'}, {first, "", "", last});
        show(0);
        const struct {
            int row;
            const std::string& text;
            std::uint8_t attr;
        } rows[] = {{5, first, kLine}, {8, last, kLast}};
        for (const auto& r : rows) {
            expect_cell(r.row, 5, kSingle[7], kBox);
            expect_cell(r.row, 6, ' ', kBox);
            for (int c = 7; c <= 75; ++c) {
                if (c >= 50 && c <= 72) continue;
                if (c < 7 + len)
                    expect_cell(r.row, c, r.text[c - 7], r.attr);
                else if (c < 50)
                    expect_cell(r.row, c, ' ', kBox);
                else if (c == 73)
                    expect_cell(r.row, c, kSingle[3], kBox);
                else
                    expect_cell(r.row, c, pattern_char(r.row, c), 0x08);
            }
        }
        for (int id = 1; id <= 4; ++id) expect_choice(id, false);
    }
}

}  // namespace
}  // namespace gesterr
