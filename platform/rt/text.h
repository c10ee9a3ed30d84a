// Text, number and date operations of the run time, with its semantics.
// Texts are code page 437 bytes; positions count from 1 as in xBase. None of
// these throws except SPACE over 65,530 (string overflow) and DIVIDE by zero,
// which raise run-time errors through the error system.
#pragma once
#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace gesterr {

// STR(n): width 10 for whole numbers; fractional numbers carry their decimals.
// STR(n, width) / STR(n, width, decimals): right-aligned, "*" x width when the
// number does not fit.
std::string STR(double n);
std::string STR(double n, int width);
std::string STR(double n, int width, int decimals);

// TRANSFORM with a picture: "9" digits, blanks and other characters kept;
// the whole field of "*" when the number does not fit ("999 999 999").
std::string TRANSFORM(const Value& v, std::string_view picture);

std::string PADC(std::string_view s, int n, char fill = ' ');
std::string PADR(std::string_view s, int n, char fill = ' ');
std::string PADL(std::string_view s, int n, char fill = ' ');
std::string LTRIM(std::string_view s);
std::string RTRIM(std::string_view s);
std::string ALLTRIM(std::string_view s);
std::string SUBSTR(std::string_view s, int start);
std::string SUBSTR(std::string_view s, int start, int count);
std::string LEFT(std::string_view s, int n);
std::string RIGHT(std::string_view s, int n);
int AT(std::string_view needle, std::string_view haystack);   // 0 when absent
int RAT(std::string_view needle, std::string_view haystack);  // 0 when absent
std::string STRTRAN(std::string_view s, std::string_view find, std::string_view with = "");
std::string REPLICATE(std::string_view s, int n);
// More than 65,530 raises string overflow (GENCODE 3, BASE/1233, "SPACE").
// The error allows substitution: a text answer becomes the result, any
// other answer gives "".
std::string SPACE(double n);
std::string UPPER(std::string_view s);
std::string LOWER(std::string_view s);
std::string CHR(int code);
int ASC(std::string_view s);
double VAL(std::string_view s);

// a / b; a zero divisor raises "Zero divisor" (GENCODE 5, BASE/1340, "/"),
// whose substitute answer is the result (0 when it is not a number).
double DIVIDE(double a, double b);

// Dates. DATE() is today, or the fixed moment of the machine profile.
Date DATE();
std::string TIME();  // "hh:mm:ss"
void set_fixed_clock(long long unix_seconds);  // a negative value: the host clock
Date make_date(int year, int month, int day);   // empty date when invalid
void split_date(Date d, int& year, int& month, int& day);
// DTOC/CTOD under the date format (SET 4) and epoch (SET 5).
std::string DTOC(Date d);
Date CTOD(std::string_view s);
std::string DTOS(Date d);  // "YYYYMMDD", 8 blanks for the empty date
Date STOD(std::string_view s);

// How DEVOUT and the like show a value: numbers as STR, dates as DTOC,
// logicals "T"/"F", NIL "NIL", texts as they are.
std::string display_text(const Value& v);

}  // namespace gesterr
