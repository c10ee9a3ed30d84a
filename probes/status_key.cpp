/*
 * Reads the shift-state byte once and tests four bits of it, so all toggles belong to the same
 * moment.
 */
#include "probes/status_key.h"

#include "platform/pc/memory.h"

namespace gesterr {

Value STATUS_KEY() {
    const int shift_state = pc::peek(0x0040, 0x0017);
    const int bits[] = {0x80, 0x40, 0x20, 0x10};
    Value toggles = Value::array_of(4);
    for (std::size_t i = 0; i < 4; ++i) toggles.store(i + 1, (shift_state & bits[i]) != 0);
    return toggles;
}

}  // namespace gesterr
