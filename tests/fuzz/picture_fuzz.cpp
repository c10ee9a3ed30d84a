// Fuzz target: an arbitrary picture over a value of each kind, shown by
// TRANSFORM and made the template of an input field, which is then typed
// into and read back. One input, framed: the value (its kind, the date
// format and decimals it is shown under, then its bytes), the picture, and
// the keys typed (pairs of a position and a character). Every outcome but a
// text, a template or none, and a value or none, is a fault.
#include <cmath>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/get/picture.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"
#include "tests/fuzz/fuzz_file.h"

using namespace gesterr;

namespace {

// A number of any magnitude from the bytes; the run time makes no infinity
// nor NaN, so those stand for the largest numbers.
double number_of(std::string_view bytes) {
    double n = 0;
    std::memcpy(&n, bytes.data(), std::min(bytes.size(), sizeof n));
    if (std::isnan(n)) return 0;
    if (std::isinf(n)) return n > 0 ? DBL_MAX : -DBL_MAX;
    return n;
}

Value value_of(unsigned char kind, std::string_view bytes) {
    switch (kind % 6) {
    case 0: return Value(std::string(bytes));
    case 1: return Value(number_of(bytes));
    case 2: {
        std::int32_t julian = 0;
        std::memcpy(&julian, bytes.data(), std::min(bytes.size(), sizeof julian));
        return Value(Date{julian});
    }
    case 3: return Value(!bytes.empty() && bytes[0] & 1);
    case 4: return Value(Memo{std::string(bytes)});
    default: return Value();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const date_formats[] = {"mm/dd/yy", "dd/mm/yyyy", "yyyy.mm.dd", "dd-mm-yy"};
    auto parts = fuzz::unframe(data, size, 3);
    std::string_view head = parts[0], picture = parts[1], keys = parts[2];
    unsigned char kind = head.size() > 0 ? static_cast<unsigned char>(head[0]) : 0;
    unsigned char shown = head.size() > 1 ? static_cast<unsigned char>(head[1]) : 0;
    Value value = value_of(kind, head.substr(std::min<std::size_t>(2, head.size())));
    reset_settings();
    SET(_SET_DATEFORMAT, date_formats[shown & 3]);
    SET(_SET_DECIMALS, (shown >> 2) & 15);
    SET(_SET_FIXED, (shown & 0x40) != 0);

    TRANSFORM(value, picture);
    auto t = get::make_template(picture.empty() ? Value() : Value(std::string(picture)), value);
    if (!t) return 0;
    std::string buffer = get::format(*t, value);
    // A template always leaves a position to type into.
    if (buffer.empty() || buffer.size() != t->mask.size()) __builtin_trap();
    for (std::size_t k = 0; k + 1 < keys.size(); k += 2) {
        std::size_t i = static_cast<unsigned char>(keys[k]) % buffer.size();
        if (!get::editable(*t, i)) continue;
        if (char c = get::accept(*t, i, static_cast<unsigned char>(keys[k + 1]))) buffer[i] = c;
    }
    auto back = get::unformat(*t, buffer, value);
    if (back && t->kind != 'C' && back->type() != t->kind) __builtin_trap();
    return 0;
}
