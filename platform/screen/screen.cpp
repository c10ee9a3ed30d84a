#include "platform/screen/screen.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <span>

#include "platform/pc/memory.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"
#include "platform/screen/colour.h"
#include "platform/screen/frontend.h"

namespace gesterr::screen {
namespace {

// Video memory from B800h holds 288 KiB before the 1 MiB wrap: 255 x 255
// cells of two bytes fit.
constexpr int kMaxSide = 255;

struct State {
    int rows = 25, cols = 80;
    bool colour = true;
    int row = 0, col = 0;
    int prow = 0, pcol = 0;  // the print head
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
    const auto& s = state();
    return row >= 0 && col >= 0 && row < s.rows && col < s.cols;
}

void set_cursor(int row, int col) {
    state().row = row;
    state().col = col;
}

// The device setting names the printer in any letter case.
bool printing() {
    std::string device = SET(_SET_DEVICE).text();
    for (auto& c : device) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return device == "PRINTER";
}

}  // namespace

int rows() { return state().rows; }
int cols() { return state().cols; }

void set_geometry(int rows, int cols, bool colour) {
    state().rows = std::clamp(rows, 1, kMaxSide);
    state().cols = std::clamp(cols, 1, kMaxSide);
    state().colour = colour;
}

std::uint8_t standard_attribute() {
    auto& s = state();
    const std::string colours = SET(_SET_COLOR).text();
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
    std::uint8_t* at = cell(row, col);
    at[0] = ch;
    at[1] = attr;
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
    auto& s = state();
    s.row = s.col = s.prow = s.pcol = 0;
    s.printer.clear();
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

namespace {

// The cells of one row from `left` to `right`, both brought onto the screen:
// a row is contiguous in video memory. Empty when the row or the columns are
// off the screen.
std::span<std::uint8_t> row_cells(int row, int left, int right) {
    left = std::max(left, 0);
    right = std::min(right, screen::cols() - 1);
    if (row < 0 || row >= screen::rows() || left > right) return {};
    return {screen::cell(row, left), 2 * static_cast<std::size_t>(right - left + 1)};
}

// Puts `ch` in `attr` into the cells of a row from `left` to `right`, as
// far as they are on the screen.
void fill(int row, int left, int right, std::uint8_t ch, std::uint8_t attr) {
    const auto cells = row_cells(row, left, right);
    for (std::size_t i = 0; i < cells.size(); i += 2) {
        cells[i] = ch;
        cells[i + 1] = attr;
    }
}

}  // namespace

std::string SAVESCREEN(int top, int left, int bottom, int right) {
    std::string out;
    for (int r = std::max(top, 0); r <= std::min(bottom, screen::rows() - 1); ++r) {
        const auto cells = row_cells(r, left, right);
        out.append(reinterpret_cast<const char*>(cells.data()), cells.size());
    }
    return out;
}

void RESTSCREEN(int top, int left, int bottom, int right, std::string_view saved) {
    for (int r = std::max(top, 0); r <= std::min(bottom, screen::rows() - 1); ++r) {
        const auto cells = row_cells(r, left, right);
        // Whole cells only: an odd last byte is left out.
        const std::size_t n = std::min(cells.size(), saved.size() / 2 * 2);
        std::copy_n(saved.begin(), n, cells.begin());
        saved.remove_prefix(n);
        if (n < cells.size()) return;
    }
}

void __BOX(int top, int left, int bottom, int right, std::string_view frame) {
    if (top > bottom) std::swap(top, bottom);
    if (left > right) std::swap(left, right);
    // The cursor goes inside the box as given, even off the screen.
    auto inside = [](int side) { return side < INT_MAX ? side + 1 : side; };
    screen::set_cursor(inside(top), inside(left));
    // A side beyond the screen is drawn, invisibly, just past its edge: the
    // cells on the screen are the same, and a box far larger than the screen
    // costs no more than the screen.
    top = std::clamp(top, -1, screen::rows());
    bottom = std::clamp(bottom, -1, screen::rows());
    left = std::clamp(left, -1, screen::cols());
    right = std::clamp(right, -1, screen::cols());
    auto part = [&](std::size_t i) {
        return static_cast<std::uint8_t>(i < frame.size() ? frame[i] : ' ');
    };
    const std::uint8_t a = screen::standard_attribute();
    if (frame.size() > 8)
        for (int r = top + 1; r < bottom; ++r) fill(r, left + 1, right - 1, part(8), a);
    fill(top, left + 1, right - 1, part(1), a);
    fill(bottom, left + 1, right - 1, part(5), a);
    for (int r = top + 1; r < bottom; ++r) {
        put(r, right, part(3), a);
        put(r, left, part(7), a);
    }
    put(top, left, part(0), a);
    put(top, right, part(2), a);
    put(bottom, right, part(4), a);
    put(bottom, left, part(6), a);
}

// On the printer a position is reached by moving the print head: a form
// feed to go back up the page, CR LF per row down, a CR to go back along the
// row, then blanks; the left margin (SET 25) shifts every column.
void DEVPOS(int row, int col) {
    auto& s = screen::state();
    if (!screen::printing()) {
        screen::set_cursor(row, col);
        return;
    }
    if (row < s.prow) {
        s.printer += '\f';
        s.prow = s.pcol = 0;
    }
    for (; s.prow < row; ++s.prow) s.printer += "\r\n";
    col += static_cast<int>(SET(_SET_MARGIN).num());
    if (col < s.pcol) {
        s.printer += '\r';
        s.pcol = 0;
    }
    s.printer.append(static_cast<std::size_t>(std::max(0, col - s.pcol)), ' ');
    s.pcol = std::max(col, s.pcol);
}

void DEVOUT(const Value& v) {
    std::string text = display_text(v);
    auto& s = screen::state();
    if (screen::printing()) {
        s.printer += text;
        s.pcol += static_cast<int>(text.size());
        return;
    }
    const std::uint8_t a = screen::standard_attribute();
    for (char ch : text) put(s.row, s.col++, static_cast<std::uint8_t>(ch), a);
    s.col = std::min(s.col, screen::cols());
}

int PROW() { return screen::state().prow; }
int PCOL() { return screen::state().pcol; }
void SETPOS(int row, int col) { screen::set_cursor(row, col); }
int ROW() { return screen::state().row; }
int COL() { return screen::state().col; }
int MAXROW() { return screen::rows() - 1; }
int MAXCOL() { return screen::cols() - 1; }
bool ISCOLOR() { return screen::state().colour; }

void __CLEAR() {
    const std::uint8_t a = screen::standard_attribute();
    for (int r = 0; r < screen::rows(); ++r) fill(r, 0, screen::cols() - 1, ' ', a);
    screen::set_cursor(0, 0);
}

void TONE(double frequency, double duration) { screen::frontend().tone(frequency, duration); }

}  // namespace gesterr
