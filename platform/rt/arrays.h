// The run time's array operations over the shared arrays of value.h. An
// array handed in is the caller's: these routines read it, or change its
// elements in place, and never raise an error.
#pragma once
#include "value.h"

namespace gesterr {

// Evaluates `block` with each element and its position (from 1), from
// position `start` (NIL: 1), `count` elements (NIL: to the end), as far as
// the array reaches at each step: a block that shortens the array stops the
// walk there. Returns `array`. Not an array, or not a block: nothing is
// evaluated, and `array` comes back as it is.
Value AEVAL(const Value& array, const Value& block, const Value& start = {}, const Value& count = {});

}  // namespace gesterr
