// The edit template of an input field: what each position of its buffer
// holds (a position the user types into, or a character that stands), what
// a typed key becomes there, and how the variable's value becomes the buffer
// and the buffer a value again. Built once from the field's PICTURE and the
// kind of its value; nothing here draws or raises.
//
// Pictures: an optional function part "@!" (letters go to upper case; no
// other function exists), a blank, then a template.
//  - Texts: "X" any character, "9" a digit, "#" a digit, blank or sign, "A" a
//    letter, "N" a letter or digit, "!" any character in upper case, "L" one
//    of T F Y N, "Y" Y or N; every other character stands in the buffer and
//    is not part of the value. Without a template every position is "X".
//  - Numbers: "9" a digit or sign, "#" a digit, sign or blank, "," and one
//    "." standing; nothing else. Without a template, the shape of STR.
//  - Dates: no picture; the shape of the date format (SET 4), its day, month
//    and year letters being digit positions.
//  - Logicals: "L" (T, F, Y or N; the default) or "Y" (Y or N).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "../rt/value.h"

namespace gesterr::get {

struct Template {
    char kind = 'C';      // the value's kind: 'C', 'N', 'D' or 'L'
    std::string picture;  // what TRANSFORM shows the value with ("" for dates)
    std::string mask;     // per buffer position: its template letter, or the standing character
    bool upper = false;   // "@!"
    std::size_t decimal_point = std::string::npos;  // numbers: the position of "."
};

// The template of a field whose value is `value` (a text, number, date or
// logical) under `picture` (NIL or a text). Empty when the picture does not
// suit the value's kind, or names a function other than "!", or leaves no
// position to type into.
std::optional<Template> make_template(const Value& picture, const Value& value);

// Whether the user types into buffer position i (from 0).
bool editable(const Template& t, std::size_t i);

// What typed character `c` becomes at editable position i; 0 when refused.
char accept(const Template& t, std::size_t i, unsigned char c);

// The buffer that shows `value`.
std::string format(const Template& t, const Value& value);

// The value the buffer holds; empty when it holds none (a date that does not
// exist, a number still showing the asterisks of one too large). A text
// keeps the characters of `original` beyond the template's positions.
std::optional<Value> unformat(const Template& t, std::string_view buffer, const Value& original);

}  // namespace gesterr::get
