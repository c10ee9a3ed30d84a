#include "report/write_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/rt/text.h"

namespace gesterr {
namespace {

// The bytes that end a line (CR, LF), end the file for DOS-style readers
// (1Ah) or end the text for C-style ones (NUL).
constexpr bool breaks_line(char c) { return c == '\r' || c == '\n' || c == '\x1A' || c == '\0'; }

// Writes `line`, CR LF included, in one FWRITE while FERROR() is 0; keeps
// the first failure.
void write_whole(ReportFile& report, const std::string& line) {
    int failure = FERROR();
    if (failure == 0) {
        const int written = FWRITE(report.handle, line);
        if (written < static_cast<int>(line.size())) failure = FERROR() != 0 ? FERROR() : dos::kWriteFault;
    }
    if (failure != 0 && report.first_failure == 0) report.first_failure = failure;
}

}  // namespace

void WRITE_LINE(ReportFile& report, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line;
    line.reserve(text.size() + 2);
    for (auto from = text.begin();;) {
        const auto at = std::find_if(from, text.end(), breaks_line);
        line.append(from, at);
        if (at == text.end()) break;
        const auto byte = static_cast<unsigned char>(*at);
        line.append({'\\', 'x', kHex[byte >> 4], kHex[byte & 0x0F]});
        from = at + 1;
    }
    line.append("\r\n");
    write_whole(report, line);
}

void write_cells(ReportFile& report, std::string_view cells) {
    std::string line;
    line.reserve(cells.size() + 2);
    line.append(cells).append("\r\n");
    write_whole(report, line);
}

void write_banner(ReportFile& report, std::string_view title) {
    const int n = std::max(0, (78 - static_cast<int>(title.size())) / 2);
    const std::string dashes(static_cast<std::size_t>(n), '-');
    WRITE_LINE(report, dashes + std::string(title) + dashes);
}

std::string plain_number(double n) {
    if (!std::isfinite(n) || std::trunc(n) != n) return LTRIM(STR(n));
    // Digits as STR writes a whole number with SET FIXED off: at most 309 of
    // them, and the sign.
    char digits[320];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, n, std::chars_format::fixed, 0).ptr);
}

std::string yes_no(bool answer) { return answer ? "Oui" : "Non"; }

}  // namespace gesterr
