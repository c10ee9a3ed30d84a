// JSON text of the tools' output: a UTF-8 string quoted and escaped.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace gesterr::tools {

// Appends `utf8` to `out` as a JSON string: quotes and backslashes escaped,
// control characters as \n, \r, \t or \u00XX.
inline void json_string(std::string_view utf8, std::string& out) {
    out += '"';
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            char u[8];
            std::snprintf(u, sizeof u, "\\u%04x", c);
            out += u;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

}  // namespace gesterr::tools
