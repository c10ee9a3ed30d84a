// The code pages of a table's text as the table tool converts them: the
// code page byte of the header (offset 29) names one, the tool reads the
// table's bytes into UTF-8 and writes UTF-8 back into those bytes. Code
// pages 437 (byte 00h, no mark, or 01h), 850 (02h) and 1252 (03h) are
// converted; a table that names another is read as code page 437 after a
// warning. ASCII, control characters included, stands for itself in each.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gesterr::tools {

class CodePage {
public:
    // The code page that the header byte names, 437 when it names none
    // that is converted.
    explicit CodePage(std::uint8_t byte);

    int number() const { return number_; }
    // True when the byte names a code page that is converted (00h to 03h).
    bool converted() const { return converted_; }
    // What the byte names, for a warning: "code page 852 (byte 64h)".
    static std::string named(std::uint8_t byte);

    // Appends the UTF-8 of `bytes` to `out`.
    void to_utf8(std::string_view bytes, std::string& out) const {
        for (unsigned char b : bytes) {
            if (b < 0x80) out += static_cast<char>(b);
            else out.append(utf8_[b - 0x80].data(), utf8_[b - 0x80].size());
        }
    }
    // The byte of a code point; -1 when the code page lacks it.
    int from_unicode(char32_t cp) const;

private:
    int number_ = 437;
    bool converted_ = true;
    std::array<char32_t, 128> upper_{};
    std::array<std::string, 128> utf8_;
};

}  // namespace gesterr::tools
