/*
 * Keeps framed buttons as run-time array records and paints them in two states. NEWBUTTON builds a
 * record once, with the caption stripped of its marks and the geometry and colours settled;
 * DISPBUTTON later finds records by identifier, or takes the whole list, and hands each to one
 * routine that picks raised or sunken. Both states paint the same frame and caption but swap the
 * light and dark edges, which gives the relief. Painting leaves the down flag alone: DISPBUTTON
 * stores it afterwards, and the next toggle or redraw reads it.
 */
#include "ui/button.h"

#include <algorithm>
#include <string>

#include "platform/rt/cp437.h"
#include "platform/screen/colour.h"
#include "platform/screen/screen.h"
#include "ui/coordinate.h"

namespace gesterr {
namespace {

// In the order of Colour, whose values start at 1 so that they serve as positions in a button's
// colour list.
constexpr const char* kDefaultColours[] = {"W+/B", "R+/B", "B+/B", "W+/B", "N/B"};
enum Colour { RAISED_TEXT = 1, HOT_LETTER, SUNKEN_TEXT, LIGHT_EDGE, DARK_EDGE };

struct Geometry {
    int row, col, width, hot;
};

// The clamp in coordinate keeps sums such as col + width + 1 within int: 65535 at most.
Geometry geometry_of(const Value& button) {
    Value g = button.at(BTN_GEOMETRY);
    return {coordinate(g.at(BTN_ROW)), coordinate(g.at(BTN_COL)), coordinate(g.at(BTN_WIDTH)),
            coordinate(g.at(BTN_HOT))};
}

void use_colour(const Value& button, Colour k) { SETCOLOR(button.at(BTN_COLOURS).at(k).text()); }

void write_at(int row, int col, const std::string& text) {
    DEVPOS(row, col);
    DEVOUT(Value(text));
}

// The frame string has no ninth character, so the inside is left alone.
void B_CADRE(const Geometry& g) {
    __BOX(g.row, g.col, g.row + 2, g.col + g.width + 1, "┌─┐│┘─└│"_cp);
}

// Must follow B_CADRE: it repaints the right side with both its corners, and the bottom edge, in
// the second colour. The rest of the top, the left side and the bottom left corner keep the first.
void B_OMBRECAD(const Geometry& g) {
    const int right = g.col + g.width + 1;
    write_at(g.row, right, "┐"_cp);
    write_at(g.row + 1, right, "│"_cp);
    write_at(g.row + 2, right, "┘"_cp);
    // A negative width would convert to a huge string length, hence the floor at 0.
    write_at(g.row + 2, g.col + 1, std::string(std::max(g.width, 0), "─"_cp[0]));
}

void B_TEXT(const Value& button, const Geometry& g) {
    write_at(g.row + 1, g.col + 1, button.at(BTN_CAPTION).text());
}

void B_LETTRE(const Value& button, const Geometry& g) {
    write_at(g.row + 1, g.col + g.hot, button.at(BTN_HOTKEY).text());
}

// The three steps that raised and sunken buttons share; only the colours of
// the two parts of the frame and of the caption differ.
void frame_and_caption(const Value& button, const Geometry& g, Colour frame, Colour lower_right,
                       Colour caption) {
    use_colour(button, frame);
    B_CADRE(g);
    use_colour(button, lower_right);
    B_OMBRECAD(g);
    use_colour(button, caption);
    B_TEXT(button, g);
}

void BUTTON_UP(const Value& list, std::size_t position) {
    Value button = list.at(position);
    Geometry g = geometry_of(button);
    frame_and_caption(button, g, LIGHT_EDGE, DARK_EDGE, RAISED_TEXT);
    // The letter overwrites one cell of the caption, so it has to be drawn after it.
    if (g.hot != 0) {
        use_colour(button, HOT_LETTER);
        B_LETTRE(button, g);
    }
}

// No hot letter: the caption's own character stands in its cell.
void BUTTON_DOW(const Value& list, std::size_t position) {
    Value button = list.at(position);
    frame_and_caption(button, geometry_of(button), DARK_EDGE, LIGHT_EDGE, SUNKEN_TEXT);
}

void draw(const Value& list, std::size_t position, bool down) {
    if (down)
        BUTTON_DOW(list, position);
    else
        BUTTON_UP(list, position);
}

// Position of the first button whose identifier equals `id`, 0 when none.
std::size_t find_button(const Value& list, const Value& id) {
    for (std::size_t i = 1; i <= LEN(list); ++i)
        if (list.at(i).at(BTN_ID).exactly_equals(id)) return i;
    return 0;
}

}  // namespace

void NEWBUTTON(const Value& list, const Value& identifier, const Value& caption, const Value& down,
               const Value& row, const Value& column, const Value& width, const Value& colours) {
    Value geometry = Value::array_of(4);
    Value colour_list = Value::array(Array(std::begin(kDefaultColours), std::end(kDefaultColours)));
    Value button = Value::array({Value(), Value(), Value(), geometry, colour_list, Value()});
    // The record joins the list before its fields are filled; the stores below still reach it
    // because Values holding the same array share it.
    if (auto buttons = list.array_ref(); buttons && !buttons->empty())
        buttons->push_back(button);
    else if (auto cell = list.cell())
        *cell = Value::array({button});

    button.store(BTN_ID, identifier);

    const std::string& passed = caption.text();
    const auto tilde = passed.find('~');
    // Counted from 1 in the caption without its mark: "Sa~ve" has the tilde at index 2, so hot is
    // 3 and the letter "v", which B_LETTRE writes at col + 3.
    int hot = tilde == std::string::npos ? 0 : static_cast<int>(tilde) + 1;
    if (hot != 0) button.store(BTN_HOTKEY, passed.substr(tilde + 1, 1));

    std::string text;
    std::copy_if(passed.begin(), passed.end(), std::back_inserter(text), [](char c) { return c != '~'; });

    geometry.store(BTN_ROW, coordinate(row));
    geometry.store(BTN_COL, coordinate(column));
    button.store(BTN_DOWN, down.is_logical() && down.logical());

    int inner = static_cast<int>(text.size());
    if (coordinate(width) != 0) {
        inner = std::max(coordinate(width) - 2, 0);
        // The width includes both edges: 10 leaves 8 inside, so an 11-character caption loses 3,
        // and a hot letter at position 9 is dropped with them.
        if (static_cast<int>(text.size()) > inner) {
            text.resize(inner);
            if (hot > inner) hot = 0;
        }
    }
    button.store(BTN_CAPTION, text);
    geometry.store(BTN_WIDTH, inner);
    geometry.store(BTN_HOT, hot);

    if (colours.is_text()) {
        auto parts = screen::split_colours(colours.text());
        for (std::size_t k = 0; k < std::min<std::size_t>(parts.size(), 5); ++k)
            if (!EMPTY(Value(parts[k]))) colour_list.store(k + 1, parts[k]);
    }
}

Value DISPBUTTON(const Value& list, const Value& identifiers, const Value& press, const Value& redraw) {
    const std::string colour = SETCOLOR();
    Value result;
    if (redraw.is_logical() && redraw.logical()) {
        for (std::size_t i = 1; i <= LEN(list); ++i) draw(list, i, list.at(i).at(BTN_DOWN).logical());
    } else if (identifiers.is_array()) {
        const Array wanted = *identifiers.array_ref();
        for (const Value& id : wanted) {
            // Cleared for each element, so an unmatched last one gives NIL even after earlier
            // matches.
            result = Value();
            const std::size_t found = find_button(list, id);
            if (found == 0) continue;
            Value button = list.at(found);
            const bool down = press.is_logical() ? press.logical() : !button.at(BTN_DOWN).logical();
            draw(list, found, down);
            button.store(BTN_DOWN, down);
            result = button.at(BTN_ID);
        }
    }
    SETCOLOR(colour);
    return result;
}

}  // namespace gesterr
