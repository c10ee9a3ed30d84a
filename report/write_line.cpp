#include "report/write_line.h"

#include <algorithm>

#include "platform/dos/files.h"
#include "platform/rt/text.h"

namespace gesterr {

void WRITE_LINE(ReportFile& report, std::string_view text) {
    int failure = FERROR();
    if (failure == 0) {
        std::string line;
        line.reserve(text.size() + 2);
        line.append(text).append("\r\n");
        const int written = FWRITE(report.handle, line);
        if (written < static_cast<int>(line.size())) failure = FERROR() != 0 ? FERROR() : 29;
    }
    if (failure != 0 && report.first_failure == 0) report.first_failure = failure;
}

void write_banner(ReportFile& report, std::string_view title) {
    const int n = std::max(0, (78 - static_cast<int>(title.size())) / 2);
    const std::string dashes(static_cast<std::size_t>(n), '-');
    WRITE_LINE(report, dashes + std::string(title) + dashes);
}

std::string plain_number(double n) { return LTRIM(STR(n)); }

std::string yes_no(bool answer) { return answer ? "Oui" : "Non"; }

}  // namespace gesterr
