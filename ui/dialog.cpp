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

}  // namespace

Value DIALOG(const Value& configuration, const Value& lines, const Value& title, const Value& mode_arg,
             const Value& frame_arg, const Value& colours_arg, const Value& beep_arg) {
    Frame activation("DIALOG");
    const std::vector<std::string> text = message_lines(lines);
    const int n = static_cast<int>(text.size());
    KeptScreen kept;

    const Value config = configuration.is_array()
                             ? configuration
                             : Value::array({Value(), Value::array_of(6), Value()});
    Value palette = config.at(DLG_COLOURS);
    if (!palette.is_array()) {
        palette = Value::array_of(6);
        config.store(DLG_COLOURS, palette);
    }
    // The record may be too short to take an override; the call still uses it.
    std::string frame = config.at(DLG_FRAME).text();
    if (frame_arg.is_text() && !EMPTY(frame_arg)) {
        frame = frame_arg.text();
        config.store(DLG_FRAME, frame_arg);
    }
    Value beep = config.at(DLG_BEEP);
    if (beep_arg.is_logical()) {
        beep = beep_arg;
        config.store(DLG_BEEP, beep_arg);
    }
    std::array<Value, 7> colour;  // by position, from 1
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
    auto use = [&](Colour k) {
        if (colour[k].is_text() && !EMPTY(colour[k])) SETCOLOR(colour[k].text());
    };

    std::size_t w = 0;
    for (const auto& line : text) w = std::max(w, line.size());
    const int top = (19 - n) / 2, bottom = top + n + 4;
    const int left = w >= 20 ? (74 - static_cast<int>(w)) / 2 : 28;
    const int right = w >= 20 ? left + static_cast<int>(w) + 3 : 51;
    const int W = right - left, H = W / 2;

    kept.save(top, left, bottom + 1, right + 2);

    use(FRAME);
    frame.resize(8, ' ');
    __BOX(top, left, bottom, right, frame + " ");
    SHADOW(top + 1, left + 2, bottom + 1, right + 2);

    if (title.is_text()) {
        use(TITLE);
        // Longer than the top edge, it would write beyond the saved rectangle.
        const std::string shown = title.text().substr(0, W + 1);
        write_at(top, left + (W - static_cast<int>(shown.size()) + 1) / 2, shown);
    }

    use(MESSAGE);
    for (int i = 1; i <= n; ++i) write_at(top + i, left + 1, centred(text[i - 1], W - 1));

    int mode = coordinate(mode_arg);
    if (mode_arg.num() != mode || (mode != 2 && mode != 3)) mode = 1;
    const int B = top + n + 2;
    const int oui_col = W <= 25 ? left + 3 : left + H - 10;
    const int non_col = W <= 25 ? right - 9 : left + H + 4;
    auto shade = [&] {
        use(BUTTON_SHADOW);
        OMBRE(mode, top, n, non_col, oui_col);
    };
    use(FACE);
    if (mode == 1) {
        const int X = left - 2 + H;
        write_at(B, X, "  Ok  ");
        use(BUTTON_SHADOW);
        write_at(B, X + 6, "▄"_cp);
        write_at(B + 1, X + 1, std::string(6, "▀"_cp[0]));
    } else {
        write_at(B, oui_col, "   ui  ");
        write_at(B, non_col, "   on  ");
        use(HOT_LETTER);
        write_at(B, oui_col + 2, "O");
        write_at(B, non_col + 2, "N");
        shade();
    }

    if (beep.is_logical() && beep.logical()) TONE(80, 12);

    // A program that is ending (ending.h) waits for no key: the dialog is
    // shown and returns as it stands.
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
                shade();
                break;
            case 'O':
            case 'o':
            case 'N':
            case 'n': {
                const int wanted = key == 'O' || key == 'o' ? 2 : 3;
                if (mode != wanted) {
                    mode = wanted;
                    shade();
                    INKEY(0.2);
                }
                done = true;
                break;
            }
            default: break;
        }
    }
    return mode == 1 ? Value() : Value(mode == 2);
}

}  // namespace gesterr
