/*
 * Converts text between UTF-8 and one-byte code page 437, going through Unicode code points in
 * both directions.
 */
#include "platform/rt/cp437.h"

namespace gesterr::cp437 {

std::string from_host(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // The decoder moves `i` on; the loop has no step of its own.
        int b = from_unicode(next_utf8(utf8, i));
        // A character without a code page byte becomes '?', so it cannot be recovered by to_host.
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

std::string utf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // U+00E9 gives C3h (C0h with 3) and A9h (80h with 29h).
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

std::string to_host(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    // The unsigned type keeps bytes from 80h up from indexing below the table.
    for (unsigned char c : text) out += utf8(to_unicode[c]);
    return out;
}

}  // namespace gesterr::cp437
