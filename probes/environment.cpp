/*
 * Calls GET_ENV_C twice, first for the count alone, then to fill an array of that size.
 */
#include "probes/environment.h"

#include "probes/native.h"

namespace gesterr {

Value GET_ENV() {
    Value strings = Value::array();
    const double n = GET_ENV_C({}).num();
    if (n > 0) {
        strings = Value::array_of(static_cast<std::size_t>(n));
        GET_ENV_C({strings});
    }
    return strings;
}

}  // namespace gesterr
