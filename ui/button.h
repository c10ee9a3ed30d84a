// Framed push buttons on the text screen. A caller keeps its buttons in a
// button list that NEWBUTTON fills without drawing; DISPBUTTON draws, presses
// and releases them by identifier. The kit reads no keys, raises no error and
// never clears the cells inside a frame; DISPBUTTON puts the colour in force
// back as it found it.
#pragma once
#include "platform/rt/value.h"

namespace gesterr {

// A button record is an array of six elements, by position.
enum ButtonField { BTN_ID = 1, BTN_CAPTION, BTN_HOTKEY, BTN_GEOMETRY, BTN_COLOURS, BTN_DOWN };
// Its geometry (BTN_GEOMETRY) is an array of four numbers. BTN_HOT counts from
// 1 within the caption; 0 means no hot letter is drawn.
enum ButtonGeometry { BTN_ROW = 1, BTN_COL, BTN_WIDTH, BTN_HOT };

// Appends a new button record to `list` and draws nothing. `list` is a
// reference (Value::reference) or an array: an array that holds buttons grows
// by one; otherwise the reference's cell receives a new list of this button
// alone. `caption`: a text whose first "~" marks the hot letter. `down`: the
// initial down flag (not logical: false). `width`: total width, edges included
// (absent or 0: the caption's length plus 2; a longer caption is cut).
// `colours`: up to five specifications separated by "," (raised caption, hot
// letter, sunken caption, light edge, dark edge); a blank element keeps the
// default ("W+/B", "R+/B", "B+/B", "W+/B", "N/B"), elements past the fifth
// are ignored.
void NEWBUTTON(const Value& list, const Value& identifier, const Value& caption, const Value& down = {},
               const Value& row = {}, const Value& column = {}, const Value& width = {},
               const Value& colours = {});

// With `redraw` true, draws every button of `list` in its present state and
// returns NIL. Otherwise, for each element of the array `identifiers`, acts
// on the first button whose identifier equals it exactly: `press` true draws
// it sunken and sets its down flag, false draws it raised and clears it, any
// other value toggles. Returns the identifier of the button found for the last
// element, NIL when that element matched none or nothing was asked.
Value DISPBUTTON(const Value& list, const Value& identifiers = {}, const Value& press = {},
                 const Value& redraw = {});

}  // namespace gesterr
