// DEF_ERROR, the system's error handler. Private to the handler's module:
// the only way in is the error block that ERRORSYS installs. This header
// serves that module and its tests.
#pragma once
#include "platform/rt/error.h"
#include "platform/rt/value.h"

namespace gesterr {

// Handles one run-time error. Returns false (take the default action) for a
// flagged network open error that has a default and for choice 2, the number
// 0 for a zero divisor, true for choice 1 (retry). Choice 3 leaves with
// BREAK(e); choice 4, and free memory of 32 KB or less, end the program
// through RAPPORT_ERREUR. Keeps nothing between calls.
Value DEF_ERROR(const ErrorRef& e);

}  // namespace gesterr
