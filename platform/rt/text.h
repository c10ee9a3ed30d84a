// Text, number and date operations of the run time, with its semantics.
// Texts are code page 437 bytes; positions count from 1 as in xBase. None of
// these throws except where a count or divisor is out of bounds (SPACE and
// REPLICATE over 65,530 characters, DIVIDE by zero): those raise run-time
// errors through the error system, whose answer may stand in for the result.
#pragma once
#include <string>
#include <string_view>

#include "value.h"

namespace gesterr {

// The longest text that SPACE and REPLICATE build.
inline constexpr double kMaxTextLength = 65530;

// STR(n): a whole number right-aligned in 10 characters ("        42",
// "       -42"). A number with a fraction shows the decimals it carries
// after its integer part in 10 characters: its first 15 significant digits,
// at most 15 decimals, trailing zeros dropped (STR(1.5) is "         1.5",
// STR(0.1 + 0.2) "         0.3"). With SET 2 (FIXED) on, every number shows
// the decimals of SET 3 (DECIMALS, 2 by default), rounded half away from
// zero. A number too large for that width gets the width it needs: STR
// without a width never shows asterisks. Infinities and NaN show as 10
// asterisks.
std::string STR(double n);
// STR(n, width) / STR(n, width, decimals): rounded to `decimals` (0 when not
// given, negative taken as 0), right-aligned in `width`; "*" x width when the
// number does not fit. A width below 1 gives STR(n).
std::string STR(double n, int width);
std::string STR(double n, int width, int decimals);

// TRANSFORM(value, picture). The picture is an optional function part "@..."
// (flags: "!" upper case, "B" left-justified, "Z" blank when zero, "D" date)
// ended by a blank, then a template.
// Numbers: "9" and "#" are digit positions, the first "." the decimal point;
// digits are rounded to the decimal positions; "," shows only with a digit
// to its left (a blank otherwise); every other character stands. Positions
// without a digit become blanks; a minus takes the position before the first
// digit. A number that does not fit puts "*" in every digit position, the
// other characters staying: TRANSFORM(1234567, "999 999 999") is
// "  1 234 567", TRANSFORM(1e9, "999 999 999") is "*** *** ***". Without a
// template a number is shown as STR(n).
// Texts: "!" puts the character in upper case, "A", "N", "X", "9", "#", "L",
// "Y" take it as it is, other characters are inserted; the result has the
// template's length. Without a template, the text itself ("@!" in upper case).
// Dates are DTOC; logicals "T"/"F", or "Y"/"N" with the template "Y".
std::string TRANSFORM(const Value& v, std::string_view picture);

// Centring puts (n - length) / 2 fill characters, rounded down, before the
// text and the rest after; PADR puts them all after, PADL all before. In all
// three a text longer than n is cut to its first n characters; n below 0
// gives "".
std::string PADC(std::string_view s, int n, char fill = ' ');
std::string PADR(std::string_view s, int n, char fill = ' ');
std::string PADL(std::string_view s, int n, char fill = ' ');
// Remove blanks (only the character 32) at the start, end, or both.
std::string LTRIM(std::string_view s);
std::string RTRIM(std::string_view s);
std::string ALLTRIM(std::string_view s);
// From position `start` (1 = first; 0 counts as 1; a negative start counts
// from the end, -1 = last), `count` characters or to the end. Out of range
// parts are left out: "" rather than a failure.
std::string SUBSTR(std::string_view s, int start);
std::string SUBSTR(std::string_view s, int start, int count);
// The first / last n characters; "" for n below 1, the whole text when n
// exceeds its length.
std::string LEFT(std::string_view s, int n);
std::string RIGHT(std::string_view s, int n);
// Position (from 1) of the first / last occurrence of `needle` in
// `haystack`; 0 when absent or when `needle` is empty.
int AT(std::string_view needle, std::string_view haystack);
int RAT(std::string_view needle, std::string_view haystack);
// The "=" operator on texts. With SET 1 (EXACT) off, `left` equals `right`
// when it begins with it, so an empty `right` equals anything ("C:\DATA" =
// "C:" is true, "" = "C:" false); with EXACT on, the two are equal once
// their trailing blanks are removed.
bool text_equals(std::string_view left, std::string_view right);
// Every occurrence of `find` replaced by `with`, left to right, without
// overlap; an empty `find` leaves the text as it is.
std::string STRTRAN(std::string_view s, std::string_view find, std::string_view with = "");
// `s` repeated n times ("" for n below 1). A result longer than 65,530
// characters raises string overflow (GENCODE 3, BASE/1234, "REPLICATE"),
// which allows substitution: a text answer becomes the result, any other "".
std::string REPLICATE(std::string_view s, int n);
// n blanks (n truncated to a whole number; "" below 1). More than 65,530
// (after truncation) raises string overflow (GENCODE 3, BASE/1233, "SPACE", severity 0, the
// count as its one argument), which allows substitution: a text answer
// becomes the result, any other answer gives "".
std::string SPACE(double n);
// Letters a-z / A-Z changed; every other byte, accented ones included, stays.
std::string UPPER(std::string_view s);
std::string LOWER(std::string_view s);
// The character of code `code` modulo 256; the code of the first character
// (0 for the empty text).
std::string CHR(int code);
int ASC(std::string_view s);
// The number at the start of the text after leading blanks: optional sign,
// digits, "." and decimals; reading stops at the first other character.
// 0 when there is none.
double VAL(std::string_view s);

// a / b; a zero divisor raises "Zero divisor" (GENCODE 5, BASE/1340, "/",
// both operands as arguments), whose substitute answer is the result (0 when
// it is not a number).
double DIVIDE(double a, double b);

// Dates are Julian day numbers (2440588 is 1970-01-01); years 1 to 9999.
// A date made from an invalid year, month or day is the empty date.
Date make_date(int year, int month, int day);
// The parts of a date; all three 0 for the empty date and for a day number
// outside years 1 to 9999 (which DTOC and DTOS show as the empty date).
void split_date(Date d, int& year, int& month, int& day);

// DATE(): today by the host's local clock, or the fixed moment.
// TIME(): the time of day "hh:mm:ss" of the same clock.
Date DATE();
std::string TIME();
// Fixes DATE() and TIME() to one moment for the whole run, given as seconds
// since 1970-01-01 00:00:00 of the wall clock itself (no time zone applied);
// a negative value, or one past the year 9999, goes back to the host clock.
void set_fixed_clock(long long unix_seconds);
// The same from the text "YYYY-MM-DD hh:mm:ss" (the machine profile's
// `clock`). Returns false, and changes nothing, when it is not such a moment.
bool set_fixed_clock(std::string_view moment);

// DTOC under the date format (SET 4): in the format, runs of "d", "m" and
// "y" (any case) stand for the day, month and year, zero-padded to the run's
// length ("yy": the last two digits of the year); every other character
// stands. The empty date gives blanks in the shape of the format
// ("  /  /  ").
std::string DTOC(Date d);
// CTOD reads day, month and year as the first three groups of digits of the
// text, in the order the format gives them. A year of one or two digits
// falls in the hundred years that begin with the epoch (SET 5): with epoch
// 1900, "91" is 1991; with epoch 1950, "05" is 2005. A blank text, a missing
// part or an invalid date gives the empty date.
Date CTOD(std::string_view s);
// "YYYYMMDD", 8 blanks for the empty date; STOD reads it back, giving the
// empty date for anything else.
std::string DTOS(Date d);
Date STOD(std::string_view s);

// How DEVOUT and the like show a value: numbers as STR(n), dates as DTOC,
// logicals "T"/"F", NIL "NIL", texts and memos as they are, arrays "{...}",
// code blocks "{||...}", objects "{...}".
std::string display_text(const Value& v);

}  // namespace gesterr
