// The DOS environment strings of the process, in the order of the block,
// each "NAME=value" as stored: nothing sorted, filtered or split.
#pragma once
#include "platform/rt/value.h"

namespace gesterr {

// A fresh array of the strings; an empty array for an empty environment.
Value GET_ENV();

}  // namespace gesterr
