/*
 * Takes the colour and cursor shape on construction and a rectangle on request, and gives them
 * back in the destructor.
 */
#include "ui/kept_screen.h"

#include "platform/screen/screen.h"

namespace gesterr {

KeptScreen::KeptScreen() : colour_(SETCOLOR()), cursor_(SETCURSOR(0)) {}

void KeptScreen::save(int top, int left, int bottom, int right) {
    top_ = top;
    left_ = left;
    bottom_ = bottom;
    right_ = right;
    cells_ = SAVESCREEN(top, left, bottom, right);
    saved_ = true;
}

KeptScreen::~KeptScreen() {
    SETCOLOR(colour_);
    // Without a save there is no rectangle to put back.
    if (saved_) RESTSCREEN(top_, left_, bottom_, right_, cells_);
    SETCURSOR(cursor_);
}

}  // namespace gesterr
