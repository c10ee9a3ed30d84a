#include "probes/support.h"

#include <cmath>

#include "probes/kit.h"

namespace gesterr::probes {

const Value& argument(std::initializer_list<Value> args, std::size_t k) {
    static const Value nil;
    return k >= 1 && k <= args.size() ? args.begin()[k - 1] : nil;
}

std::uint16_t word16(const Value& v) {
    if (!v.is_number()) return 0;
    double n = v.num();
    if (!std::isfinite(n)) return 0;
    // fmod is exact for every double, so a huge number keeps its low bits
    // and no conversion overflows.
    double r = std::fmod(std::trunc(n), 65536.0);
    if (r < 0) r += 65536.0;
    return static_cast<std::uint16_t>(r);
}

std::string peek_text(const Value& segment, int offset, int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += static_cast<char>(static_cast<int>(FT_PEEK({segment, offset + i}).num()));
    return text;
}

}  // namespace gesterr::probes
