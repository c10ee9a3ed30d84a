#include "platform/db/keyexpr.h"

#include "platform/rt/error.h"

namespace gesterr::db {

struct KeyExpr::Node {};

KeyExpr KeyExpr::compile(std::string_view, const FieldLookup&) {
    throw ExprError{EG_SYNTAX, "not implemented"};
}
char KeyExpr::kind() const { return 'C'; }
int KeyExpr::width() const { return 0; }
int KeyExpr::decimals() const { return 0; }
Value KeyExpr::evaluate(const FieldReader&) const { return {}; }
std::string KeyExpr::key(const FieldReader&) const { return {}; }
std::string key_bytes(const Value&, char, int, int, bool) { return {}; }
std::string numeric_key(double, int, int) { return {}; }

}  // namespace gesterr::db
