// Fuzz target: arbitrary text compiled as a key expression and, when it
// compiles, evaluated into a key. Any outcome but a key or an ExprError is
// a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/db/internal/keyexpr.h"
#include "platform/rt/text.h"

using namespace gesterr;
using namespace gesterr::db;

namespace {

// Fields named by their first letter's type: N... numeric, D... date,
// L... logical, M... memo, anything else character.
std::optional<KeyField> any_field(std::string_view alias, std::string_view name) {
    if (!alias.empty() && alias != "T") return std::nullopt;
    char t = name[0];
    if (t == 'N') return KeyField{1, 'N', 8, 2};
    if (t == 'D') return KeyField{2, 'D', 8, 0};
    if (t == 'L') return KeyField{3, 'L', 1, 0};
    if (t == 'M') return KeyField{4, 'M', 10, 0};
    return KeyField{0, 'C', 12, 0};
}

Value field_value(int id) {
    switch (id) {
    case 1: return Value(-1234.56);
    case 2: return Value(make_date(1991, 3, 21));
    case 3: return Value(true);
    default: return Value(std::string("Dupont  Jean"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        KeyExpr e = KeyExpr::compile(text, any_field);
        std::string key = e.key(field_value);
        if (key.size() != static_cast<std::size_t>(e.width())) __builtin_trap();
    } catch (const ExprError&) {
    }
    return 0;
}
