// A run-time number as a whole screen coordinate or count: the fraction
// dropped, clamped to +-32767 so that any number (huge, infinite, not a
// number) converts without fault; a value that is not a number gives 0.
#pragma once
#include <cmath>

#include "platform/rt/value.h"

namespace gesterr {

inline int coordinate(const Value& v) {
    const double n = v.num();
    if (std::isnan(n)) return 0;
    return static_cast<int>(std::fmax(-32767.0, std::fmin(32767.0, std::trunc(n))));
}

}  // namespace gesterr
