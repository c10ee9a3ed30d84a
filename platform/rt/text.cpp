/*
 * Implements the text and number functions of the run time on plain bytes. Numbers reach text
 * through one chain: round_at rounds, fixed_text writes the digits, and STR or number_picture lays
 * them out in a width or a template. TRANSFORM picks the layout by the kind of the value and falls
 * back on display_text. STR and text_equals read the settings at each call, so their results
 * follow the current SET values. Oversized texts and zero divisors raise an error whose answer
 * becomes the result.
 */
#include "platform/rt/text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/rt/error.h"
#include "platform/rt/settings.h"

namespace gesterr {
namespace {

constexpr int kDefaultWidth = 10;

// Rounds half away from zero at `decimals` places. A product such as
// 2.675 * 100 lands on 267.49999999999997; a fraction within a few units of
// the last place of one half is taken as the half it stands for. That slack
// grows with the number, so it is given up once it would reach a quarter:
// from there on the fraction is exact enough to be compared as it is.
double round_at(double n, int decimals) {
    // Example: 1.005 at 2 places scales to 100.49999999999999. The fraction misses one half by
    // about 1.4e-14, within the slack of about 1.8e-13, so 100 goes up to 101 and the result is
    // 1.01.
    double scale = std::pow(10.0, decimals);
    double scaled = n * scale;
    // From 2^52 on a double has no fraction. The negated test also sends NaN back unchanged, as
    // the comparison is false for it.
    if (!(std::fabs(scaled) < 0x1p52)) return n;  // no fraction left to round
    double whole = std::trunc(scaled);
    double frac = std::fabs(scaled - whole);
    double slack = 8 * DBL_EPSILON * std::fabs(scaled);
    if (frac >= 0.5 || (slack < 0.25 && 0.5 - frac <= slack))
        whole += std::copysign(1.0, scaled);
    // Truncating -0.4 gives negative zero, which compares equal to 0. number_picture relies on
    // this too: a value that rounds to zero must not count as negative.
    if (whole == 0) return 0.0;  // no "-0.00"
    return whole / scale;
}

// The number rounded at `decimals` places, without padding: "-12.50".
std::string fixed_text(double n, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    // Written as printf's "%.*f" writes it, without its format parsing.
    char buf[400];
    char* end = std::to_chars(buf, buf + sizeof buf, round_at(n, decimals), std::chars_format::fixed, decimals).ptr;
    return std::string(buf, end);
}

// The decimals a fractional number carries: those of its first 15
// significant digits (what a double holds for sure), at most 15, trailing
// zeros dropped. 0.1 + 0.2 carries 1, 1.0 / 3 carries 15; a fraction below
// the 15th decimal carries none.
int carried_decimals(double n) {
    // Only the decimal exponent is taken from this text. For 1234.5 it is 3, so 14 - 3 = 11
    // decimals are written and the zeros after the 5 are then discounted, leaving 1. The number
    // must be finite, since "inf" and "nan" have no exponent to find; STR checks that first.
    char exponent[32];
    std::snprintf(exponent, sizeof exponent, "%.14e", n);
    const int e = std::atoi(std::strchr(exponent, 'e') + 1);
    // At least one decimal is asked for, so the text has a point and the search for the last
    // character that is not "0" stops there at the latest.
    const std::string text = fixed_text(n, std::clamp(14 - e, 1, 15));
    const std::size_t last = text.find_last_not_of('0');
    return text[last] == '.' ? 0 : static_cast<int>(last - text.find('.'));
}

// The width must not be negative; STR turns widths below 1 away before calling.
std::string fit(std::string text, int width) {
    if (static_cast<int>(text.size()) > width) return std::string(width, '*');
    return std::string(width - text.size(), ' ') + text;
}

bool digit_position(char c) { return c == '9' || c == '#'; }

char upper_char(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string s) {
    for (auto& c : s) c = upper_char(c);
    return s;
}

// The picture split into its function flags ("@B! 999" -> "B!") and template.
struct Picture {
    std::string flags;
    // A view into the caller's picture, so it must not outlive that text.
    std::string_view layout;
    bool has(char flag) const { return flags.find(flag) != std::string::npos; }
};

Picture split_picture(std::string_view picture) {
    if (picture.empty() || picture[0] != '@') return {"", picture};
    auto blank = picture.find(' ');
    // The count leaves out the "@" and the blank: in "@B! 999" the blank is at 3, so 2 characters
    // are taken. Without a blank, everything after the "@" is flags and the template is empty.
    std::string_view flags = picture.substr(1, blank == std::string_view::npos ? blank : blank - 1);
    std::string_view layout = blank == std::string_view::npos ? "" : picture.substr(blank + 1);
    return {upper(std::string(flags)), layout};
}

// Fills a copy of the template in place, the integer part from right to left and the decimals from
// left to right. Example: -12.5 in "9,999.99" gives the digits "12" and "50"; 2 and 1 are placed,
// the next position takes the minus, the comma and the first position become blanks, and the
// result is "  -12.50".
std::string number_picture(double n, std::string_view layout) {
    std::string out(layout);
    auto point = layout.find('.');
    std::size_t int_end = point == std::string_view::npos ? layout.size() : point;
    int decimals = 0;
    for (std::size_t i = int_end; i < layout.size(); ++i) decimals += digit_position(layout[i]);
    int int_positions = 0;
    for (std::size_t i = 0; i < int_end; ++i) int_positions += digit_position(layout[i]);

    // Works on the template copy, so it must be called before any digit is placed: it recognises
    // positions by their "9" or "#".
    auto overflow = [&] {
        for (auto& c : out)
            if (digit_position(c)) c = '*';
        return out;
    };
    if (!std::isfinite(n)) return overflow();
    std::string digits = fixed_text(std::fabs(n), decimals);
    // The sign comes from the rounded number: -0.004 with two decimals shows no minus.
    bool negative = round_at(n, decimals) < 0;
    auto point_at = digits.find('.');
    std::string int_digits = digits.substr(0, point_at);
    std::string frac_digits = point_at == std::string::npos ? "" : digits.substr(point_at + 1);
    // fixed_text stops at 15 decimals, and the loop at the end takes one character for each
    // decimal position, so a longer template needs the zeros.
    frac_digits.resize(decimals, '0');  // beyond the 15 places that a double holds
    // A template such as ".99" has no place for the leading zero, and 0.5 would otherwise
    // overflow; it shows as ".50".
    if (int_digits == "0" && decimals > 0 && int_positions == 0) int_digits.clear();
    // The minus needs a position of its own: -100 does not fit "999", though 100 does.
    if (int_digits.size() + (negative ? 1 : 0) > static_cast<std::size_t>(int_positions))
        return overflow();
    // Integer part from the right: digits, then the minus, then blanks.
    std::size_t next = int_digits.size();
    bool minus_due = negative;
    for (std::size_t i = int_end; i-- > 0;) {
        char& c = out[i];
        if (digit_position(c)) {
            if (next > 0) {
                c = int_digits[--next];
            } else if (minus_due) {
                c = '-';
                minus_due = false;
            } else {
                c = ' ';
            }
        } else if (c == ',') {
            // No digits remain for the positions to the left, so the comma would separate nothing.
            if (next == 0) c = ' ';
        }
    }
    std::size_t k = 0;
    for (std::size_t i = int_end; i < out.size(); ++i)
        if (digit_position(out[i])) out[i] = frac_digits[k++];
    return out;
}

std::string text_picture(std::string_view s, std::string_view layout, bool all_upper) {
    if (layout.empty()) return all_upper ? upper(std::string(s)) : std::string(s);
    std::string out;
    std::size_t k = 0;
    for (char t : layout) {
        // Only these capitals take a character of the text. Others are inserted without using one
        // up: "12345" in "99-999" gives "12-345".
        if (std::string_view("!ANX9#LY").find(t) == std::string_view::npos) {
            out.push_back(t);
            continue;
        }
        // A text shorter than the template is filled out with blanks; characters beyond its last
        // position are dropped.
        char c = k < s.size() ? s[k] : ' ';
        ++k;
        if (t == '!' || all_upper) c = upper_char(c);
        out.push_back(c);
    }
    return out;
}

// SPACE and REPLICATE refuse texts beyond the run time's limit.
std::string string_overflow(int subcode, const char* operation, Array params) {
    auto e = base_error(EG_STROVERFLOW, subcode, operation, std::move(params));
    e->SEVERITY = ES_WHOCARES;
    e->CANSUBSTIT = true;
    Value answer = raise_substitute(e);
    return answer.is_text() ? answer.text() : std::string();
}

}  // namespace

std::string STR(double n) {
    if (!std::isfinite(n)) return std::string(kDefaultWidth, '*');
    int decimals = 0;
    if (SET(_SET_FIXED).logical())
        decimals = std::clamp(static_cast<int>(SET(_SET_DECIMALS).num()), 0, 15);
    else if (n != std::trunc(n))
        decimals = carried_decimals(n);
    std::string text = fixed_text(n, decimals);
    // Decimals and their point widen the field, so the integer part keeps its 10 characters: 1.5
    // is padded to 12.
    int width = kDefaultWidth + (decimals > 0 ? decimals + 1 : 0);
    // The bound of 0 matters for long numbers: 12345678901 has 11 characters for a width of 10,
    // and a negative count would turn into a huge one.
    return std::string(std::max(0, width - static_cast<int>(text.size())), ' ') + text;
}

std::string STR(double n, int width) { return STR(n, width, 0); }

std::string STR(double n, int width, int decimals) {
    if (width < 1) return STR(n);
    if (!std::isfinite(n)) return std::string(width, '*');
    return fit(fixed_text(n, std::max(decimals, 0)), width);
}

std::string TRANSFORM(const Value& v, std::string_view picture) {
    Picture p = split_picture(picture);
    std::string out;
    switch (v.type()) {
        case 'N':
            // Tests the number itself, not its rounded form: 0.001 with "@Z 9.99" still shows
            // "0.00".
            if (p.has('Z') && v.num() == 0) {
                out = p.layout.empty() ? STR(v.num()) : std::string(p.layout);
                return std::string(out.size(), ' ');
            }
            out = p.layout.empty() ? STR(v.num()) : number_picture(v.num(), p.layout);
            // Padding back to the former length keeps the column width after the blanks move to
            // the right.
            if (p.has('B')) out = PADR(LTRIM(out), static_cast<int>(out.size()));
            return out;
        case 'C':
        case 'M': return text_picture(v.text(), p.layout, p.has('!'));
        case 'L':
            if (!p.layout.empty() && (p.layout[0] == 'Y' || p.layout[0] == 'y'))
                return v.logical() ? "Y" : "N";
            return v.logical() ? "T" : "F";
        default: return display_text(v);
    }
}

std::string PADC(std::string_view s, int n, char fill) {
    // Must come before the conversion to size_t below, where a negative n would become a huge
    // length.
    if (n < 0) return "";
    if (s.size() >= static_cast<std::size_t>(n)) return std::string(s.substr(0, n));
    std::size_t before = (n - s.size()) / 2;
    return std::string(before, fill) + std::string(s) + std::string(n - s.size() - before, fill);
}

std::string PADR(std::string_view s, int n, char fill) {
    if (n < 0) return "";
    if (s.size() >= static_cast<std::size_t>(n)) return std::string(s.substr(0, n));
    return std::string(s) + std::string(n - s.size(), fill);
}

std::string PADL(std::string_view s, int n, char fill) {
    if (n < 0) return "";
    if (s.size() >= static_cast<std::size_t>(n)) return std::string(s.substr(0, n));
    return std::string(n - s.size(), fill) + std::string(s);
}

std::string LTRIM(std::string_view s) {
    auto first = s.find_first_not_of(' ');
    return first == std::string_view::npos ? "" : std::string(s.substr(first));
}

std::string RTRIM(std::string_view s) {
    auto last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? "" : std::string(s.substr(0, last + 1));
}

std::string ALLTRIM(std::string_view s) { return LTRIM(RTRIM(s)); }

std::string SUBSTR(std::string_view s, int start) {
    return SUBSTR(s, start, static_cast<int>(std::min<std::size_t>(s.size(), 0x7FFFFFFF)));
}

std::string SUBSTR(std::string_view s, int start, int count) {
    long long size = static_cast<long long>(s.size());
    // Worked out in long long so that no start can overflow. With "hello", -3 gives 5 - 3 = 2, the
    // first "l", while -10 stops at 0.
    long long from = start > 0 ? start - 1LL : start == 0 ? 0 : std::max(0LL, size + start);
    // The view's substr throws when the position is past the end, so such starts leave here; a
    // count that is too long is cut by substr itself.
    if (count <= 0 || from >= size) return "";
    return std::string(s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count)));
}

std::string LEFT(std::string_view s, int n) {
    if (n < 1) return "";
    return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

std::string RIGHT(std::string_view s, int n) {
    if (n < 1) return "";
    // Limited to the length, as the subtraction below would otherwise wrap round.
    std::size_t take = std::min(s.size(), static_cast<std::size_t>(n));
    return std::string(s.substr(s.size() - take));
}

int AT(std::string_view needle, std::string_view haystack) {
    if (needle.empty()) return 0;
    auto at = haystack.find(needle);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int RAT(std::string_view needle, std::string_view haystack) {
    if (needle.empty()) return 0;
    auto at = haystack.rfind(needle);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

bool text_equals(std::string_view left, std::string_view right) {
    if (SET(_SET_EXACT).logical()) return RTRIM(left) == RTRIM(right);
    // A `left` shorter than `right` cannot match, because substr gives only what is there.
    return left.substr(0, right.size()) == right;
}

std::string STRTRAN(std::string_view s, std::string_view find, std::string_view with) {
    // An empty text is found at every position without moving `from`, so the loop would not end.
    if (find.empty()) return std::string(s);
    std::string out;
    std::size_t from = 0;
    for (auto at = s.find(find); at != std::string_view::npos; at = s.find(find, from)) {
        out.append(s.substr(from, at - from));
        out.append(with);
        // Searching goes on after the match in the source, so replacements are not searched again:
        // "aa" replaced by "b" in "aaa" gives "ba".
        from = at + find.size();
    }
    out.append(s.substr(from));
    return out;
}

std::string REPLICATE(std::string_view s, int n) {
    if (n < 1 || s.empty()) return "";
    // Multiplied as double, so a huge count cannot wrap round and pass the limit.
    if (static_cast<double>(s.size()) * n > kMaxTextLength)
        return string_overflow(1234, "REPLICATE", {std::string(s), n});
    std::string out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i) out.append(s);
    return out;
}

std::string SPACE(double n) {
    // Truncated first, so 65530.9 is still allowed. Infinity is stopped here too, before the
    // conversion to an integer.
    if (std::trunc(n) > kMaxTextLength) return string_overflow(1233, "SPACE", {n});
    // Written as a negation so that NaN gives "" as well.
    if (!(n >= 1)) return "";
    return std::string(static_cast<std::size_t>(n), ' ');
}

std::string UPPER(std::string_view s) { return upper(std::string(s)); }

std::string LOWER(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The mask wraps negative codes too: -1 gives byte 255. Code 256 gives one zero byte, not an empty
// text.
std::string CHR(int code) { return std::string(1, static_cast<char>(code & 0xFF)); }

// Through unsigned char, bytes from 128 up give 128 to 255 even where char is signed.
int ASC(std::string_view s) { return s.empty() ? 0 : static_cast<unsigned char>(s[0]); }

double VAL(std::string_view s) {
    std::size_t i = s.find_first_not_of(' ');
    if (i == std::string_view::npos) return 0;
    double sign = 1;
    if (s[i] == '-' || s[i] == '+') sign = s[i++] == '-' ? -1 : 1;
    // `scale` is 0 until the point, 1 just after it, then grows tenfold with each decimal.
    // "-12.50x" gathers 1250 with scale 100, stops at the "x" and gives -12.5. A second point
    // finds scale set and ends the number.
    double value = 0, scale = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '.' && scale == 0) {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (scale != 0) scale *= 10;
        } else {
            break;
        }
    }
    return sign * (scale > 1 ? value / scale : value);
}

double DIVIDE(double a, double b) {
    // Negative zero equals 0 and raises the error too; a NaN divisor does not, and the quotient is
    // NaN.
    if (b != 0) return a / b;
    auto e = base_error(EG_ZERODIV, 1340, "/", {a, b});
    e->CANSUBSTIT = true;
    Value answer = raise_substitute(e);
    return answer.num();
}

std::string display_text(const Value& v) {
    switch (v.type()) {
        // STR makes this depend on FIXED and DECIMALS, so the same number can show differently
        // after a SET.
        case 'N': return STR(v.num());
        case 'D': return DTOC(v.date());
        case 'L': return v.logical() ? "T" : "F";
        case 'C':
        case 'M': return v.text();
        case 'A':
        case 'O': return "{...}";
        case 'B': return "{||...}";
        default: return "NIL";
    }
}

}  // namespace gesterr
