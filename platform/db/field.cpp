#include "platform/db/internal/field.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/rt/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gesterr::db {
namespace {

bool digits(const char* p, int n, int* out) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        v = v * 10 + (p[i] - '0');
    }
    *out = v;
    return true;
}

constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

#if defined(__SSE2__)
// The field as this and most writers leave it, right-aligned in at most 16
// bytes: blanks, an optional "-", digits, and a point before the last
// `decimals` of them (none when 0). The sixteen bytes are classified in one
// go and the digits converted eight at a time, with no branch on them; false
// for any other text. The result is the general reading's: the digits
// gathered exactly, then one division by a power of ten.

// Eight digit values, the first in the lowest byte, as one number.
std::uint64_t eight_digits(std::uint64_t v) {
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
    return (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
}

// One bit per byte of v (bit i for byte i) where the byte equals c.
unsigned bytes_equal(__m128i v, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

// The sixteen bytes v, the text right-aligned behind blanks, read as a
// number into *out; false for a text of another form.
[[gnu::always_inline]] inline bool sixteen_digits(__m128i v, int decimals, double* out) {
    __m128i values = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    unsigned digits = static_cast<unsigned>(_mm_movemask_epi8(is_digit));
    unsigned blanks = bytes_equal(v, ' '), minus = bytes_equal(v, '-'), point = bytes_equal(v, '.');
    constexpr unsigned all = 0xFFFF;
    if (blanks == all) {
        *out = 0;
        return true;
    }
    int lead = std::countr_one(blanks);
    unsigned expected_point = decimals ? 1u << (15 - decimals) : 0;
    if ((digits | blanks | minus | point) != all || blanks != (1u << lead) - 1 ||
        (minus != 0 && minus != 1u << lead) || point != expected_point)
        return false;
    values = _mm_and_si128(values, is_digit);  // blanks and the sign count as zeros
    if (decimals) {
        // The digits before the point move up one place, over it. The
        // place is the field's, known before its bytes are read.
        __m128i through = _mm_cmplt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                         _mm_set1_epi8(static_cast<char>(16 - decimals)));
        values = _mm_or_si128(_mm_and_si128(through, _mm_slli_si128(values, 1)), _mm_andnot_si128(through, values));
    }
    std::uint64_t mantissa = eight_digits(static_cast<std::uint64_t>(_mm_cvtsi128_si64(values))) * 100000000 +
                             eight_digits(static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(values, values))));
    double d = static_cast<double>(mantissa);
    if (decimals) d /= kPowers[decimals];
    *out = minus ? -d : d;
    return true;
}

bool plain_number(std::string_view text, int decimals, double* out) {
    std::size_t n = text.size();
    if (n == 0 || n > 16 || decimals < 0 || decimals > 15) return false;
    // The text behind blanks, loaded from the text itself (never beyond it)
    // and not copied through memory.
    constexpr std::uint64_t blanks8 = 0x2020202020202020ull;
    auto load8 = [](const char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    std::uint64_t low = blanks8, high = blanks8;
    if (n >= 8) {
        high = load8(text.data() + n - 8);
        unsigned front = 8 * (16 - static_cast<unsigned>(n));  // bits of blanks before the text
        if (front == 0) low = load8(text.data());
        else if (front < 64) low = load8(text.data()) << front | blanks8 >> (64 - front);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            high = high >> 8 | std::uint64_t{static_cast<unsigned char>(text[i])} << 56;
    }
    return sixteen_digits(_mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)), decimals, out);
}

double general_number(std::string_view text);

// The reader of a field whose record holds the 16 bytes that end with it:
// they are loaded at once, and those before the field made blanks.
double number_in_record(const Field& f, const char* bytes) {
    // 16 bytes of zeros then 16 of ones: the 16 from f.len keep the field's
    // last f.len bytes.
    alignas(16) static constexpr unsigned char kKeep[32] = {
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + f.len - 16));
    __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + f.len));
    v = _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, _mm_set1_epi8(' ')));
    double d;
    return sixteen_digits(v, f.dec, &d) ? d : general_number(std::string_view(bytes, static_cast<std::size_t>(f.len)));
}
#else
bool plain_number(std::string_view, int, double*) { return false; }
#endif

// Any field text: blanks, a sign, digits with one point, ended by anything
// else; only the first 18 significant digits count.
double general_number(std::string_view text) {
    std::size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool negative = i < n && text[i] == '-';
    if (negative || (i < n && text[i] == '+')) ++i;
    // Up to 18 digits are gathered exactly in an integer; dividing by an
    // exact power of ten then rounds once, so "123.45" reads as 123.45.
    std::uint64_t mantissa = 0;
    int scale = 0, kept = 0;
    bool point = false;
    for (; i < n; ++i) {
        char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (kept < 18) {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
                if (mantissa) ++kept;
                if (point) ++scale;
            } else if (!point) {
                --scale;
            }
        } else {
            break;
        }
    }
    double v = static_cast<double>(mantissa);
    if (scale > 22 || scale < -22) v *= std::pow(10.0, -scale);
    else if (scale > 0) v /= kPowers[scale];
    else if (scale < 0) v *= kPowers[-scale];
    return negative ? -v : v;
}

}  // namespace

double (*number_reader(const Field& f))(const Field&, const char*) {
#if defined(__SSE2__)
    if (f.type == 'N' && f.len >= 1 && f.len <= 16 && f.dec >= 0 && f.dec <= 15 && f.offset + f.len >= 16)
        return number_in_record;
#else
    (void)f;
#endif
    return nullptr;
}

double decode_number(std::string_view text, int decimals) {
    double v;
    return plain_number(text, decimals, &v) ? v : general_number(text);
}

Value decode(const Field& f, const char* bytes) {
    switch (f.type) {
        case 'N':
            if (f.read_number) return f.read_number(f, bytes);
            return decode_number(std::string_view(bytes, static_cast<std::size_t>(f.len)), f.dec);
        case 'D': {
            int y, m, d;
            if (!digits(bytes, 4, &y) || !digits(bytes + 4, 2, &m) || !digits(bytes + 6, 2, &d))
                return Date{};
            return make_date(y, m, d);
        }
        case 'L': return std::strchr("TtYy", bytes[0]) != nullptr && bytes[0] != '\0';
        default: return std::string(bytes, static_cast<std::size_t>(f.len));
    }
}

std::uint32_t memo_block(const char* bytes, int len) {
    std::uint64_t block = 0;
    for (int i = 0; i < len; ++i) {
        if (bytes[i] >= '0' && bytes[i] <= '9' && block < 0xFFFFFFFFu / 10)
            block = block * 10 + static_cast<std::uint64_t>(bytes[i] - '0');
        else if (bytes[i] != ' ')
            return 0;
    }
    return static_cast<std::uint32_t>(block);
}

Refusal encode(const Field& f, const Value& v, char* bytes) {
    auto len = static_cast<std::size_t>(f.len);
    switch (f.type) {
        case 'C': {
            if (!v.is_text() && !v.is_memo()) return wrong_type;
            const std::string& s = v.text();
            std::memset(bytes, ' ', len);
            std::memcpy(bytes, s.data(), std::min(len, s.size()));
            return stored;
        }
        case 'N': {
            if (!v.is_number()) return wrong_type;
            char buf[64];
            int n = std::snprintf(buf, sizeof buf, "%*.*f", f.len, f.dec, v.num());
            if (n < 0 || static_cast<std::size_t>(n) > len || !std::isfinite(v.num())) return too_wide;
            std::memcpy(bytes, buf, len);
            return stored;
        }
        case 'D': {
            if (!v.is_date()) return wrong_type;
            int y, m, d;
            split_date(v.date(), y, m, d);
            char buf[16];
            if (v.date().empty()) std::memset(buf, ' ', 8);
            else std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
            std::memcpy(bytes, buf, 8);
            return stored;
        }
        case 'L':
            if (!v.is_logical()) return wrong_type;
            bytes[0] = v.logical() ? 'T' : 'F';
            return stored;
        default: return wrong_type;
    }
}

void encode_memo_block(std::uint32_t block, char* bytes, int len) {
    std::memset(bytes, ' ', static_cast<std::size_t>(len));
    if (block == 0) return;
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "%*u", len, block);
    std::memcpy(bytes, buf, static_cast<std::size_t>(std::min(n, len)));
}

namespace {

std::string ascii_upper(std::string_view s) {
    std::string u(s);
    for (auto& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

}  // namespace

FieldLookup fields_of(const Table& table, std::string alias) {
    return [&table, alias = std::move(alias)](std::string_view a, std::string_view name) -> std::optional<KeyField> {
        if (!a.empty() && ascii_upper(a) != alias) return std::nullopt;
        const auto& fields = table.fields();
        const std::string wanted = ascii_upper(name);
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == wanted)
                return KeyField{static_cast<int>(i), fields[i].type, fields[i].len, fields[i].dec};
        return std::nullopt;
    };
}

FieldReader reader_of(const Table& table, const char* const* rec) {
    return [&table, rec](int id) {
        const auto& f = table.fields()[static_cast<std::size_t>(id)];
        return decode(f, *rec + f.offset);
    };
}

}  // namespace gesterr::db
