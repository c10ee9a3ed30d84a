// STATUS_KEY: the four keyboard toggles as the BIOS keeps them in its
// shift-state byte at 0040:0017. Reads the machine at the moment of the call
// and never fails.
#pragma once
#include "platform/rt/value.h"

namespace gesterr {

// A fresh array of four logicals: Insert, Caps Lock, Num Lock, Scroll Lock
// (bits 7, 6, 5 and 4 of the shift-state byte), true when the toggle is on.
Value STATUS_KEY();

}  // namespace gesterr
