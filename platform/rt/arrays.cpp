/*
 * Walks a shared array and calls a block on each element, measuring the array again before every
 * step.
 */
#include "platform/rt/arrays.h"

#include <cmath>

namespace gesterr {

Value AEVAL(const Value& array, const Value& block, const Value& start, const Value& count) {
    const ArrayRef elements = array.array_ref();
    if (!elements || !block.is_block()) return array;
    const double first = start.is_number() ? std::max(1.0, std::trunc(start.num())) : 1;
    // An infinite count stays infinite when decremented, so without `count` only the array's
    // length ends the loop.
    double left = count.is_number() ? std::trunc(count.num()) : HUGE_VAL;
    for (double i = first; left > 0 && i <= static_cast<double>(elements->size()); ++i, --left) {
        const auto at = static_cast<std::size_t>(i);
        block((*elements)[at - 1], at);
    }
    return array;
}

}  // namespace gesterr
