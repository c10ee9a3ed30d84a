/*
 * The code is checked as a double before the cast, so NaN or huge values never index.
 */
#include "platform/rt/text_table.h"

#include <cmath>

namespace gesterr {

std::string table_text(const TextTable& table, double code) {
    if (!(code >= 1 && code <= static_cast<double>(table.size())) || std::floor(code) != code)
        return "";
    return table[static_cast<std::size_t>(code) - 1];
}

}  // namespace gesterr
