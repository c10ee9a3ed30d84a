// Fixed lists of texts counted from 1, as the error handler's DOS and
// generic error tables are: the text at a position describes the code equal
// to that position. The handler builds them; the report writes their texts.
#pragma once
#include <string>
#include <vector>

namespace gesterr {

using TextTable = std::vector<std::string>;

// The text for `code`; "" when the code is not a whole number from 1 to the
// table's size. A lookup never fails.
std::string table_text(const TextTable& table, double code);

}  // namespace gesterr
