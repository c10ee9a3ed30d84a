// A report's bytes as its lines, for the tests that read back what the
// report procedure or a section wrote.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace gesterr::test {

// The lines, each without its CR LF; a last line without one is kept with
// "<no CR LF>" after it, so that it never matches an expected line.
inline std::vector<std::string> report_lines(std::string_view bytes) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string_view::npos) {
            out.push_back(std::string(bytes.substr(at)) + "<no CR LF>");
            break;
        }
        out.emplace_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// The lists of lines one after the other.
inline std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace gesterr::test
