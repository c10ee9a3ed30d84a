// The modal message dialog: a box centred on the 25 x 80 screen with an
// optional title, centred message lines and an "Ok" button or an "Oui"/"Non"
// pair, each with a half-block shadow. It waits for the answer and leaves the
// screen, the colour in force and the cursor shape as it found them; it never
// draws outside the screen and raises no error.
#pragma once
#include "platform/rt/value.h"

namespace gesterr {

// A dialog configuration is an array of three elements, by position: the
// eight-character frame, an array of six colours (frame and inside, title,
// message lines, button faces, hot letters "O" and "N", button shadow
// foreground) and the beep flag.
enum DialogField { DLG_FRAME = 1, DLG_COLOURS, DLG_BEEP };

// `configuration`: such a record, changed in place (overrides and the
// completed shadow colour are written back), or absent for an empty one.
// `lines`: array of texts; the first 19 are shown, each cut to 74
// characters. `title`: a text on the top edge, or absent. `mode`: 1 "Ok",
// 2 "Oui"/"Non" with "Oui" selected, 3 with "Non" selected; any other value
// counts as 1. `frame`: a non-empty text replaces the frame. `colours`: up
// to six specifications separated by ","; a non-blank element replaces that
// colour. `beep`: a logical replaces the beep flag; true sounds a tone once
// the box is drawn. An absent colour leaves the colour in force for its step.
// The button shadow is colour 6's foreground ("N" when empty) on colour 1's
// background (none when colour 1 has no "/"), written back as colour 6; a
// title longer than the top edge is cut to it.
// Keys: F1 calls the handler SETKEY binds to it with ("DIALOG", 0, "");
// Enter ends; in modes 2 and 3 Tab and the arrows move the selection, "O"
// and "N" choose. Returns NIL in mode 1; in modes 2 and 3 true when "Oui" is
// selected at the end, false for "Non".
Value DIALOG(const Value& configuration, const Value& lines, const Value& title = {},
             const Value& mode = {}, const Value& frame = {}, const Value& colours = {},
             const Value& beep = {});

}  // namespace gesterr
