// The text screen: rows x columns cells of two bytes (character, attribute)
// kept in the video memory of the virtual PC, and the run time's screen
// operations on it. Every write is clipped to the screen: nothing is drawn
// outside it and nothing wraps or scrolls.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "../rt/value.h"

namespace gesterr {

// The colour setting (SET 15): with an argument, makes it the colour in force
// and returns the one before. Its first element is the standard colour in
// which texts and boxes are drawn.
std::string SETCOLOR();
std::string SETCOLOR(std::string_view colours);

// The cursor shape (SET 16): 0 none, 1 underline, 2 lower half, 3 full block,
// 4 upper half. Returns the shape in force before.
int SETCURSOR();
int SETCURSOR(int shape);

// The characters and attributes of a rectangle, two bytes a cell, row after
// row; the parts outside the screen are left out.
std::string SAVESCREEN(int top, int left, int bottom, int right);
// Puts such a copy back; a copy shorter than the rectangle fills what it can.
void RESTSCREEN(int top, int left, int bottom, int right, std::string_view saved);

// Draws a box in the standard colour: frame = eight characters (top-left,
// top, top-right, right, bottom-right, bottom, bottom-left, left) and an
// optional ninth that fills the inside; without it the inside stays. A
// shorter frame draws blanks for the missing parts; corners given in any
// order are put in order. The cursor ends at top + 1, left + 1.
void __BOX(int top, int left, int bottom, int right, std::string_view frame);

// Positions, then writes, on the device of SET 20. "SCREEN" (or any other
// name) moves the cursor and writes in the standard colour from it, clipped
// at the right edge. "PRINTER", in any letter case, goes to the printer
// stream: DEVPOS moves the print head there (a form feed to go back up the
// page, CR LF for each row down, CR and blanks along the row, the margin of
// SET 25 added to the column) and DEVOUT appends the text. Values other than
// texts are shown as display_text gives them.
void DEVPOS(int row, int col);
void DEVOUT(const Value& v);
// Row and column of the print head (0, 0 at start-up and after a form feed).
int PROW();
int PCOL();

// Moves the screen cursor, whatever the device; the front ends show it there.
void SETPOS(int row, int col);
int ROW();
int COL();
int MAXROW();
int MAXCOL();
bool ISCOLOR();
// Blanks the whole screen in the standard colour, cursor at 0, 0.
void __CLEAR();
// Sounds a tone of `duration` clock ticks (18.2 a second). A terminal has no
// tone generator: the terminal front end shows the screen as drawn so far,
// then rings its bell whatever `frequency` asks; the scripted front end is
// silent.
void TONE(double frequency, double duration);

}  // namespace gesterr

namespace gesterr::screen {

// Geometry of the screen (from the machine profile; 25 x 80 by default);
// each side is brought into 1 to 255.
int rows();
int cols();
void set_geometry(int rows, int cols, bool colour);

// Attribute of the standard colour in force.
std::uint8_t standard_attribute();

// One cell of video memory.
std::uint8_t char_at(int row, int col);
std::uint8_t attr_at(int row, int col);
void put(int row, int col, std::uint8_t ch, std::uint8_t attr);

// The text row as it stands on the screen (code page 437).
std::string row_text(int row);

// Everything the PRINTER device received, and a way to empty it.
const std::string& printer_stream();
void clear_printer_stream();

// The screen back to start-up state: blank, "W/N", cursor 0,0 (start-up, tests).
void reset();

}  // namespace gesterr::screen
