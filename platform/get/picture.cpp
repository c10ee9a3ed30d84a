/*
 * Turns a picture and the type of a value into an edit mask, then uses that mask to filter typed
 * characters and to carry the value into a text buffer and back. make_template comes first; the
 * other functions only read the Template it fills. accept and unformat both ask editable which
 * positions are typed into, so they agree on which characters merely stand. A refusal comes back
 * as an empty optional or a 0 character.
 */
#include "platform/get/picture.h"

#include <cctype>
#include <cmath>

#include "platform/rt/settings.h"
#include "platform/rt/text.h"

namespace gesterr::get {
namespace {

constexpr std::string_view kTextLetters = "X9#AN!LY";
constexpr std::string_view kNumberLetters = "9#";

bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool letter(unsigned char c) { return std::isalpha(c) || c >= 0x80; }  // accented letters of code page 437
char upper(unsigned char c) { return static_cast<char>(std::toupper(c)); }

// The letters that stand for positions in a template of this kind.
std::string_view letters(char kind) {
    // A mask character outside the set for its kind is a standing one, which is how "." and "," in
    // a number's mask become positions that cannot be typed into.
    switch (kind) {
        case 'N': return kNumberLetters;
        case 'D': return "9";
        case 'L': return "LY";
        default: return kTextLetters;
    }
}

// A number's template: digit positions and "," standing, one ".".
bool number_template(std::string_view layout) {
    bool point = false, position = false;
    for (char c : layout) {
        if (c == '.') {
            if (point) return false;
            point = true;
        } else if (c == '9' || c == '#') {
            position = true;
        } else if (c != ',') {
            return false;
        }
    }
    // A layout of only "," and "." is refused, since it has no digit position. "9,999.99" passes,
    // while "9.9.9" fails at its second point.
    return position;
}

// The template a number takes without a picture: the integer digits of STR
// and the decimals it shows.
std::string str_layout(double n) {
    // The width of the STR result is kept, leading blanks included: "   12.50" has its point at 5
    // and two decimals, giving "99999.99".
    std::string shown = STR(n);
    auto point = shown.find('.');
    std::size_t decimals = point == std::string::npos ? 0 : shown.size() - point - 1;
    std::size_t integers = point == std::string::npos ? shown.size() : point;
    return std::string(integers, '9') + (decimals ? "." + std::string(decimals, '9') : "");
}

// The date format's shape: its day, month and year letters are digits.
std::string date_mask() {
    std::string mask = SET(_SET_DATEFORMAT).text();
    // Separators are left alone and become standing characters, so "mm/dd/yy" gives "99/99/99".
    for (char& c : mask)
        if (std::string_view("dmyDMY").find(c) != std::string_view::npos) c = '9';
    return mask;
}

}  // namespace

std::optional<Template> make_template(const Value& picture, const Value& value) {
    if (!picture.is_nil() && !picture.is_text()) return std::nullopt;
    std::string text = picture.is_text() ? picture.text() : "";
    Template t;
    std::string layout = text;
    if (!text.empty() && text[0] == '@') {
        auto blank = text.find(' ');
        // For "@! XXX" the blank is at 2, so functions is "!" and layout is "XXX". Without a blank
        // the whole rest is functions and the layout stays empty, which selects the default mask
        // below.
        std::string functions = text.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
        for (char f : functions)
            if (f != '!') return std::nullopt;
        t.upper = !functions.empty();
        layout = blank == std::string::npos ? "" : text.substr(blank + 1);
    }
    switch (value.type()) {
        case 'C':
            t.kind = 'C';
            // The picture keeps its "@!" part for TRANSFORM, while the mask must hold only the
            // template so that its indexes match buffer positions.
            t.picture = text;
            t.mask = layout.empty() ? std::string(value.text().size(), 'X') : layout;
            break;
        case 'N':
            t.kind = 'N';
            if (layout.empty()) layout = str_layout(value.num());
            if (!number_template(layout)) return std::nullopt;
            t.picture = layout;
            t.mask = layout;
            // Without a point this is npos, which no buffer index in unformat equals.
            t.decimal_point = layout.find('.');
            break;
        case 'D':
            // Tests the whole text rather than the layout, so even a bare "@!" is refused for a
            // date.
            if (!text.empty()) return std::nullopt;
            t.kind = 'D';
            t.mask = date_mask();
            break;
        case 'L':
            if (!layout.empty() && layout != "L" && layout != "Y") return std::nullopt;
            t.kind = 'L';
            t.mask = layout.empty() ? "L" : layout;
            t.picture = t.mask;
            break;
        default: return std::nullopt;
    }
    // One typable position is enough. An empty text without a template has an empty mask and ends
    // in the refusal below.
    for (std::size_t i = 0; i < t.mask.size(); ++i)
        if (editable(t, i)) return t;
    return std::nullopt;
}

bool editable(const Template& t, std::size_t i) {
    // The bounds test guards the index and also makes unformat skip buffer characters beyond the
    // mask.
    return i < t.mask.size() && letters(t.kind).find(t.mask[i]) != std::string_view::npos;
}

char accept(const Template& t, std::size_t i, unsigned char c) {
    if (!editable(t, i) || c < ' ') return 0;
    const char m = t.mask[i];
    bool sign = c == '-' || c == '+';
    bool ok = false;
    switch (t.kind) {
        // A sign is taken at any digit position, not just the first; unformat looks for "-"
        // throughout the buffer to match.
        case 'N': ok = digit(c) || sign || (m == '#' && c == ' '); break;
        case 'D': ok = digit(c); break;
        default:
            switch (m) {
                case '9': ok = digit(c); break;
                case '#': ok = digit(c) || sign || c == ' '; break;
                case 'A': ok = letter(c); break;
                case 'N': ok = letter(c) || digit(c); break;
                case 'L': ok = std::string_view("TFYN").find(upper(c)) != std::string_view::npos; break;
                case 'Y': ok = upper(c) == 'Y' || upper(c) == 'N'; break;
                default: ok = true;  // X and !
            }
            // Case changes only after the test above, which is why that test folds case itself for
            // L and Y: a typed "t" at an L position passes and is stored as "T".
            if (m == '!' || m == 'L' || m == 'Y' || t.upper) c = static_cast<unsigned char>(upper(c));
    }
    return ok ? static_cast<char>(c) : 0;
}

std::string format(const Template& t, const Value& value) {
    switch (t.kind) {
        case 'D': return DTOC(value.date());
        default: return TRANSFORM(value, t.picture);
    }
}

std::optional<Value> unformat(const Template& t, std::string_view buffer, const Value& original) {
    std::string typed;
    for (std::size_t i = 0; i < buffer.size(); ++i)
        if (editable(t, i)) typed += buffer[i];
    switch (t.kind) {
        case 'C': {
            const std::string& was = original.text();
            // With "HELLO WORLD" under a five-position mask, typing "HOWDY" gives "HOWDY WORLD".
            // The tail starts at the count of typed characters, not at the buffer length.
            if (typed.size() < was.size()) typed += was.substr(typed.size());
            return Value(typed);
        }
        case 'N': {
            bool negative = false, any = false;
            std::string number;
            for (std::size_t i = 0; i < buffer.size(); ++i) {
                char c = buffer[i];
                // The point is placed by its position in the template, whatever the buffer holds
                // there. Commas and blanks fall through unused, so "1,234.50" with the point at 5
                // becomes "1234.50".
                if (i == t.decimal_point) number += '.';
                else if (c == '-') negative = true;
                else if (digit(c)) number += c, any = true;
                else if (c == '*') return std::nullopt;
            }
            // A buffer without digits counts as 0 and is not a failure.
            double n = any ? VAL(number) : 0;
            return Value(negative ? -n : n);
        }
        case 'D': {
            // Blank digit positions mean an empty date, a valid value. This must be tested before
            // CTOD, because an empty result from there is taken as a date that does not exist.
            if (typed.find_first_not_of(' ') == std::string::npos) return Value(Date{});
            Date d = CTOD(buffer);
            if (d.empty()) return std::nullopt;
            return Value(d);
        }
        default: {
            // A blank or missing character reads as false, as do F and N.
            char c = typed.empty() ? ' ' : upper(typed[0]);
            return Value(c == 'T' || c == 'Y');
        }
    }
}

}  // namespace gesterr::get
