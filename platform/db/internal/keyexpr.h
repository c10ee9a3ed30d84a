// Key expressions of indexes: the text of an NTX header ("NOM",
// "FIELD->NOM", "UPPER(NOM)", "VILLE+NOM", "STR(AGE,3)", "DTOS(NAISS)") is
// parsed once into a small tree and evaluated against the current record.
// The evaluator is pure: field names, FIELD-> and alias-> prefixes, literals,
// "+" and a fixed set of text, number and date functions. Nothing in a data
// file can reach any other routine, variable or file.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace gesterr::db {

// An expression that cannot be compiled or evaluated. `gencode` is the run
// time's code: EG_SYNTAX (bad text), EG_NOFUNC (a function outside the
// set), EG_NOVAR (an unknown field), EG_DATATYPE (wrong kinds of operands),
// EG_COMPLEXITY (nested more than 64 deep or more than 512 terms).
// Read from an NTX header, any of them means the index is unusable.
struct ExprError {
    int gencode;
    std::string reason;
};

// A field as the table describes it. `id` is the caller's own handle for
// the field (its number, say); the evaluator passes it back when reading.
struct KeyField {
    int id = 0;
    char type = 'C';  // 'C' 'N' 'D' 'L'; 'M' is refused in keys
    int length = 0;
    int decimals = 0;
};

// Resolves a field name (upper case) with its alias prefix ("" when none or
// FIELD->); nullopt when the table has no such field or the alias is not
// the table's.
using FieldLookup =
    std::function<std::optional<KeyField>(std::string_view alias, std::string_view name)>;
// The value of field `id` in the current record: text for C, number for N,
// date for D, logical for L.
using FieldReader = std::function<Value(int id)>;

class KeyExpr {
public:
    // Parses `text` (letter case ignored, blanks allowed between tokens) and
    // resolves its fields. Throws ExprError on any fault.
    static KeyExpr compile(std::string_view text, const FieldLookup& lookup);

    const std::string& text() const { return text_; }
    // The kind of the result: 'C', 'N', 'D' or 'L'.
    char kind() const;
    // Key size of an index on this expression (at most 256), and decimals
    // of a numeric key.
    int width() const;
    int decimals() const;

    // The expression's value for the current record.
    Value evaluate(const FieldReader& read) const;
    // The key bytes of the current record, exactly width() bytes long (see
    // key_bytes).
    std::string key(const FieldReader& read) const;

    struct Node;  // the parsed tree, defined beside the parser

private:
    std::string text_;
    std::shared_ptr<const Node> root_;
};

// The key bytes of a value in an index of this kind and size: text padded
// with blanks or cut; a date as DTOS; a logical "T"/"F"; a number as
// numeric_key. A seek passes `pad` false so that a short text stays short
// and compares only its own length.
std::string key_bytes(const Value& v, char kind, int width, int decimals, bool pad = true);

// A number's key: STR(n, width, decimals) when n >= 0. A negative number
// (one whose STR shows a "-") is written so that byte order is numeric
// order: byte 0 is 0x1F, below the blank that starts every smaller
// non-negative key, then the magnitude as STR(-n, width-1, decimals) with
// its leading blanks as "0" and every digit d turned into 9-d, so that a
// greater magnitude sorts lower. -7.5 in N(7,2) is "\x1F992.49", -100 is
// "\x1F899.99", 0 is "   0.00". A number too wide for the field keeps
// STR's stars.
std::string numeric_key(double n, int width, int decimals);

}  // namespace gesterr::db
