#include "ui/dialog.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/rt/cp437.h"
#include "platform/rt/ending.h"
#include "platform/rt/frames.h"
#include "platform/screen/colour.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "ui/coordinate.h"
#include "ui/kept_screen.h"
#include "ui/shadow.h"

namespace gesterr {
namespace {

// With more lines or longer ones the box and its shadow would leave the screen.
constexpr std::size_t kMaxLines = 19;
constexpr std::size_t kMaxWidth = 74;

enum Colour { FRAME = 1, TITLE, MESSAGE, FACE, HOT_LETTER, BUTTON_SHADOW };

void write_at(int row, int col, const std::string& text) {
    DEVPOS(row, col);
    DEVOUT(Value(text));
}

// (n - length) / 2 blanks before the text, the rest after; cut to n.
std::string centred(const std::string& text, std::size_t n) {
    if (text.size() >= n) return text.substr(0, n);
    const std::size_t before = (n - text.size()) / 2;
    return std::string(before, ' ') + text + std::string(n - before - text.size(), ' ');
}

std::vector<std::string> message_lines(const Value& lines) {
    std::vector<std::string> out;
    if (!lines.is_array()) return out;
    for (std::size_t i = 1; i <= std::min(LEN(lines), kMaxLines); ++i)
        out.push_back(lines.at(i).text().substr(0, kMaxWidth));
    return out;
}

// The shadow colour: the foreground of colour 6 ("N" when it has none) on
// the background of colour 1. A colour 6 that an earlier call completed
// already holds a "/": its old background gives way to the present one.
std::string shadow_colour(const Value& colour6, const Value& colour1) {
    std::string fore = EMPTY(colour6) ? "N" : colour6.text();
    fore = fore.substr(0, fore.find('/'));
    const std::string& frame = colour1.text();
    const auto slash = frame.find('/');
    return slash == std::string::npos ? fore : fore + frame.substr(slash, 3);
}

// The shadow under the selected button of the "Oui"/"Non" pair, and blanks
// under the other one, which erase its former shadow. Mode 3 selects "Non".
void OMBRE(int mode, int top, int line_count, int non_col, int oui_col) {
    const int row = top + line_count + 2;
    const int selected = mode == 3 ? non_col : oui_col;
    const int other = mode == 3 ? oui_col : non_col;
    write_at(row, selected + 7, "▄"_cp);
    write_at(row + 1, selected + 1, std::string(7, "▀"_cp[0]));
    write_at(row, other + 7, " ");
    write_at(row + 1, other + 1, std::string(7, ' '));
}

// The screen the box is centred on, and the rows and columns that the box
// and its shadows take beyond the message: above it the top edge; below it a
// blank row, the buttons, their shadow, the bottom edge and the box's shadow;
// beside it one blank column and the edge on each side, then two columns of
// shadow on the right.
constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
constexpr int kRowsBeyondLines = 6;
constexpr int kColsBeyondText = 6;
// Messages narrower than kNarrowText get one box, from kNarrowLeft to
// kNarrowRight, wide enough for the "Oui"/"Non" pair.
constexpr std::size_t kNarrowText = 20;
constexpr int kNarrowLeft = 28;
constexpr int kNarrowRight = 51;
// Up to this inner width the "Oui"/"Non" pair stands against the edges.
constexpr int kNarrowPair = 25;

// The frame, colours (by position, from 1) and beep flag of one call: the
// configuration's, with the call's overrides, which are also written back.
struct Look {
    std::string frame;
    Value beep;
    std::array<Value, 7> colour;
};

Look configured(const Value& configuration, const Value& frame_arg, const Value& colours_arg,
                const Value& beep_arg) {
    Look look;
    const Value config = configuration.is_array()
                             ? configuration
                             : Value::array({Value(), Value::array_of(6), Value()});
    Value palette = config.at(DLG_COLOURS);
    if (!palette.is_array()) {
        palette = Value::array_of(6);
        config.store(DLG_COLOURS, palette);
    }
    // The record may be too short to take an override; the call still uses it.
    look.frame = config.at(DLG_FRAME).text();
    if (frame_arg.is_text() && !EMPTY(frame_arg)) {
        look.frame = frame_arg.text();
        config.store(DLG_FRAME, frame_arg);
    }
    look.beep = config.at(DLG_BEEP);
    if (beep_arg.is_logical()) {
        look.beep = beep_arg;
        config.store(DLG_BEEP, beep_arg);
    }
    auto& colour = look.colour;
    for (int k = FRAME; k <= BUTTON_SHADOW; ++k) colour[k] = palette.at(k);
    if (colours_arg.is_text()) {
        auto parts = screen::split_colours(colours_arg.text());
        for (std::size_t k = 0; k < std::min<std::size_t>(parts.size(), 6); ++k)
            if (!EMPTY(Value(parts[k]))) {
                colour[k + 1] = parts[k];
                palette.store(k + 1, parts[k]);
            }
    }
    colour[BUTTON_SHADOW] = shadow_colour(colour[BUTTON_SHADOW], colour[FRAME]);
    palette.store(BUTTON_SHADOW, colour[BUTTON_SHADOW]);
    return look;
}

// Where the box of `n` lines, the longest `w` characters, stands: its edges,
// its inner width W and half of it H, the buttons' row and columns.
struct Layout {
    int top, bottom, left, right, W, H;
    int buttons, oui_col, non_col;
};

Layout laid_out(int n, std::size_t w) {
    Layout b;
    b.top = (kScreenRows - kRowsBeyondLines - n) / 2;
    b.bottom = b.top + n + 4;
    const int width = static_cast<int>(w);
    b.left = w >= kNarrowText ? (kScreenCols - kColsBeyondText - width) / 2 : kNarrowLeft;
    b.right = w >= kNarrowText ? b.left + width + 3 : kNarrowRight;
    b.W = b.right - b.left;
    b.H = b.W / 2;
    b.buttons = b.top + n + 2;
    b.oui_col = b.W <= kNarrowPair ? b.left + 3 : b.left + b.H - 10;
    b.non_col = b.W <= kNarrowPair ? b.right - 9 : b.left + b.H + 4;
    return b;
}

// The key loop: returns the mode at the end (2 "Oui", 3 "Non"; 1 stays 1),
// calling `shade` after each change of the selection. A program that is
// ending (ending.h) waits for no key: the dialog returns as it stands.
template <typename Shade>
int answered(int mode, Shade&& shade) {
    for (bool done = false; !done && !ending::pending();) {
        const int key = INKEY(0);
        if (key == K_F1) {
            if (Value help = SETKEY(K_F1); help.is_block()) help(PROCNAME(0), PROCLINE(0), "");
            continue;
        }
        if (key == K_ENTER) break;
        if (mode == 1) continue;
        switch (key) {
            case K_TAB:
            case K_RIGHT:
            case K_LEFT:
                mode = mode == 2 ? 3 : 2;
                shade(mode);
                break;
            case 'O':
            case 'o':
            case 'N':
            case 'n': {
                const int wanted = key == 'O' || key == 'o' ? 2 : 3;
                if (mode != wanted) {
                    mode = wanted;
                    shade(mode);
                    INKEY(0.2);
                }
                done = true;
                break;
            }
            default: break;
        }
    }
    return mode;
}

}  // namespace

Value DIALOG(const Value& configuration, const Value& lines, const Value& title, const Value& mode_arg,
             const Value& frame_arg, const Value& colours_arg, const Value& beep_arg) {
    Frame activation("DIALOG");
    const std::vector<std::string> text = message_lines(lines);
    const int n = static_cast<int>(text.size());
    KeptScreen kept;

    Look look = configured(configuration, frame_arg, colours_arg, beep_arg);
    auto use = [&](Colour k) {
        if (look.colour[k].is_text() && !EMPTY(look.colour[k])) SETCOLOR(look.colour[k].text());
    };

    std::size_t w = 0;
    for (const auto& line : text) w = std::max(w, line.size());
    const Layout b = laid_out(n, w);

    kept.save(b.top, b.left, b.bottom + 1, b.right + 2);

    use(FRAME);
    look.frame.resize(8, ' ');
    __BOX(b.top, b.left, b.bottom, b.right, look.frame + " ");
    SHADOW(b.top + 1, b.left + 2, b.bottom + 1, b.right + 2);

    if (title.is_text()) {
        use(TITLE);
        // Longer than the top edge, it would write beyond the saved rectangle.
        const std::string shown = title.text().substr(0, b.W + 1);
        write_at(b.top, b.left + (b.W - static_cast<int>(shown.size()) + 1) / 2, shown);
    }

    use(MESSAGE);
    for (int i = 1; i <= n; ++i) write_at(b.top + i, b.left + 1, centred(text[i - 1], b.W - 1));

    int mode = coordinate(mode_arg);
    if (mode_arg.num() != mode || (mode != 2 && mode != 3)) mode = 1;
    auto shade = [&](int selected) {
        use(BUTTON_SHADOW);
        OMBRE(selected, b.top, n, b.non_col, b.oui_col);
    };
    use(FACE);
    if (mode == 1) {
        const int X = b.left - 2 + b.H;
        write_at(b.buttons, X, "  Ok  ");
        use(BUTTON_SHADOW);
        write_at(b.buttons, X + 6, "▄"_cp);
        write_at(b.buttons + 1, X + 1, std::string(6, "▀"_cp[0]));
    } else {
        write_at(b.buttons, b.oui_col, "   ui  ");
        write_at(b.buttons, b.non_col, "   on  ");
        use(HOT_LETTER);
        write_at(b.buttons, b.oui_col + 2, "O");
        write_at(b.buttons, b.non_col + 2, "N");
        shade(mode);
    }

    if (look.beep.is_logical() && look.beep.logical()) TONE(80, 12);

    mode = answered(mode, shade);
    return mode == 1 ? Value() : Value(mode == 2);
}

}  // namespace gesterr
