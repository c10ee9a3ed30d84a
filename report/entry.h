// The state of the screen and keyboard that the error handler records on
// entry, before it draws or reads anything, and that the report shows.
#pragma once
#include "platform/rt/value.h"

namespace gesterr {

// What the handler recorded on entry, before it drew or read anything.
struct EntryState {
    Value toggles;  // STATUS_KEY's array: Insert, Caps Lock, Num Lock, Scroll Lock
    int row = 0;
    int col = 0;
    int last_key = 0;
};

}  // namespace gesterr
