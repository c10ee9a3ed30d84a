// Field values of a record: the run time's values read from and written to
// the text that the DBF format keeps in each field (formats.md section 1.4).
// Reading never allocates for numbers, dates and logicals, and never fails: a
// field that does not hold what its type says reads as that type's empty
// value. Memo fields are resolved by the caller through the memo file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/internal/dbf.h"
#include "platform/db/internal/keyexpr.h"
#include "platform/rt/value.h"

namespace gesterr::db {

// The value of a C, N, D or L field from its bytes: C the text as stored
// (blanks kept), N a number (blanks 0), D a date ("YYYYMMDD"; blanks or an
// impossible date the empty date), L true for T t Y y.
Value decode(const Field& f, const char* bytes);
// A number field's value, parsed in place. `decimals`, the field's, says
// where its point usually stands: a text with its point elsewhere, or none,
// reads the same, only slower.
double decode_number(std::string_view text, int decimals);
// The fastest reader of an N field that gives what decode_number gives,
// for a field that lies in a record at f.offset: one that loads the 16
// bytes ending with the field at once where they lie within the record;
// null where only the general way applies.
double (*number_reader(const Field& f))(const Field&, const char*);
// A memo field's first block; 0 when the field is blank (no memo).
std::uint32_t memo_block(const char* bytes, int len);

// Writes `v` into the f.len bytes of a C, N, D or L field. Returns `stored`;
// otherwise, leaving the bytes unchanged, why not: the value's kind does not
// suit the field (a text for N...), or a number does not fit its width.
enum Refusal { stored, wrong_type, too_wide };
Refusal encode(const Field& f, const Value& v, char* bytes);
// The field bytes of a memo starting at `block` (0: blank).
void encode_memo_block(std::uint32_t block, char* bytes, int len);

// The fields of `table` as a key expression resolves them: by name in any
// letter case, and with an alias, when the expression names one, equal to
// `alias` (in upper case); and the reader of the fields of the record that
// *rec points to. Both keep a reference to the table.
FieldLookup fields_of(const Table& table, std::string alias);
FieldReader reader_of(const Table& table, const char* const* rec);

}  // namespace gesterr::db
