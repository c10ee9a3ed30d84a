#include "platform/db/internal/field.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/rt/text.h"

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

}  // namespace

double decode_number(std::string_view text) {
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

Value decode(const Field& f, const char* bytes) {
    switch (f.type) {
        case 'N': return decode_number(std::string_view(bytes, static_cast<std::size_t>(f.len)));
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

}  // namespace gesterr::db
