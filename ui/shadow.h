// The drop shadow of a box: gives one attribute to the cells beside and below
// it and keeps their characters. Cells off the screen are left out; nothing
// fails.
#pragma once
#include "platform/rt/value.h"

namespace gesterr {

// Sets the attribute (a number, its low eight bits; otherwise 8, dark grey on
// black) of rows top to bottom - 1 in columns right - 1 and right, and of row
// bottom from column left to right. For a box (t, l)-(b, r) callers pass
// (t + 1, l + 2, b + 1, r + 2).
void SHADOW(const Value& top, const Value& left, const Value& bottom, const Value& right,
            const Value& attribute = {});

}  // namespace gesterr
