#include "platform/screen/screen.h"

#include <algorithm>

#include "platform/pc/memory.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"
#include "platform/screen/colour.h"
#include "platform/screen/frontend.h"

namespace gesterr::screen {
namespace {

struct State {
    int rows = 25, cols = 80;
    bool colour = true;
    int row = 0, col = 0;
    std::string parsed_colours;  // the SET 15 text that `attribute` was made from
    std::uint8_t attribute = 0x07;
    std::string printer;
};

State& state() {
    static State s;
    return s;
}

std::uint8_t* cell(int row, int col) {
    auto& s = state();
    return pc::memory() + pc::physical(pc::video_segment(), 0) + 2 * (row * s.cols + col);
}

bool on_screen(int row, int col) {
    return row >= 0 && col >= 0 && row < state().rows && col < state().cols;
}

}  // namespace

int rows() { return state().rows; }
int cols() { return state().cols; }

void set_geometry(int rows, int cols, bool colour) {
    state().rows = rows;
    state().cols = cols;
    state().colour = colour;
}

std::uint8_t standard_attribute() {
    auto& s = state();
    const std::string& colours = SET(_SET_COLOR).text();
    if (colours != s.parsed_colours) {
        s.parsed_colours = colours;
        auto parts = split_colours(colours);
        s.attribute = parse_colour(parts.front());
    }
    return s.attribute;
}

std::uint8_t char_at(int row, int col) { return on_screen(row, col) ? cell(row, col)[0] : 0; }
std::uint8_t attr_at(int row, int col) { return on_screen(row, col) ? cell(row, col)[1] : 0; }

void put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    if (!on_screen(row, col)) return;
    cell(row, col)[0] = ch;
    cell(row, col)[1] = attr;
}

std::string row_text(int row) {
    std::string out;
    for (int c = 0; c < cols(); ++c) out.push_back(static_cast<char>(char_at(row, c)));
    return out;
}

const std::string& printer_stream() { return state().printer; }
void clear_printer_stream() { state().printer.clear(); }

void reset() {
    SET(_SET_COLOR, "W/N,N/W,N,N,N/W");
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < cols(); ++c) put(r, c, ' ', 0x07);
    state().row = state().col = 0;
    state().printer.clear();
}

}  // namespace gesterr::screen

namespace gesterr {

using screen::put;

std::string SETCOLOR() { return SET(_SET_COLOR).text(); }

std::string SETCOLOR(std::string_view colours) {
    return SET(_SET_COLOR, std::string(colours)).text();
}

int SETCURSOR() { return static_cast<int>(SET(_SET_CURSOR).num()); }

int SETCURSOR(int shape) { return static_cast<int>(SET(_SET_CURSOR, shape).num()); }

std::string SAVESCREEN(int top, int left, int bottom, int right) {
    std::string out;
    for (int r = std::max(top, 0); r <= std::min(bottom, screen::rows() - 1); ++r)
        for (int c = std::max(left, 0); c <= std::min(right, screen::cols() - 1); ++c) {
            out.push_back(static_cast<char>(screen::char_at(r, c)));
            out.push_back(static_cast<char>(screen::attr_at(r, c)));
        }
    return out;
}

void RESTSCREEN(int top, int left, int bottom, int right, std::string_view saved) {
    std::size_t i = 0;
    for (int r = std::max(top, 0); r <= std::min(bottom, screen::rows() - 1); ++r)
        for (int c = std::max(left, 0); c <= std::min(right, screen::cols() - 1); ++c) {
            if (i + 2 > saved.size()) return;
            put(r, c, static_cast<std::uint8_t>(saved[i]), static_cast<std::uint8_t>(saved[i + 1]));
            i += 2;
        }
}

void __BOX(int top, int left, int bottom, int right, std::string_view frame) {
    if (top > bottom) std::swap(top, bottom);
    if (left > right) std::swap(left, right);
    auto part = [&](std::size_t i) {
        return static_cast<std::uint8_t>(i < frame.size() ? frame[i] : ' ');
    };
    const std::uint8_t a = screen::standard_attribute();
    if (frame.size() > 8)
        for (int r = top + 1; r < bottom; ++r)
            for (int c = left + 1; c < right; ++c) put(r, c, part(8), a);
    for (int c = left + 1; c < right; ++c) {
        put(top, c, part(1), a);
        put(bottom, c, part(5), a);
    }
    for (int r = top + 1; r < bottom; ++r) {
        put(r, right, part(3), a);
        put(r, left, part(7), a);
    }
    put(top, left, part(0), a);
    put(top, right, part(2), a);
    put(bottom, right, part(4), a);
    put(bottom, left, part(6), a);
    DEVPOS(top + 1, left + 1);
}

void DEVPOS(int row, int col) {
    auto& s = screen::state();
    s.row = row;
    s.col = col;
}

void DEVOUT(const Value& v) {
    std::string text = display_text(v);
    auto& s = screen::state();
    if (SET(_SET_DEVICE).text() == "PRINTER") {
        s.printer += text;
        return;
    }
    const std::uint8_t a = screen::standard_attribute();
    for (char ch : text) put(s.row, s.col++, static_cast<std::uint8_t>(ch), a);
    s.col = std::min(s.col, screen::cols());
}

int ROW() { return screen::state().row; }
int COL() { return screen::state().col; }
int MAXROW() { return screen::rows() - 1; }
int MAXCOL() { return screen::cols() - 1; }
bool ISCOLOR() { return screen::state().colour; }

void __CLEAR() {
    const std::uint8_t a = screen::standard_attribute();
    for (int r = 0; r < screen::rows(); ++r)
        for (int c = 0; c < screen::cols(); ++c) put(r, c, ' ', a);
    DEVPOS(0, 0);
}

void TONE(double frequency, double duration) { screen::frontend().tone(frequency, duration); }

}  // namespace gesterr
