#include "report/report.h"

#include <cmath>

namespace gesterr {
namespace {

std::optional<ReportCall>& recorded() {
    static std::optional<ReportCall> call;
    return call;
}

}  // namespace

std::string table_text(const TextTable& table, double code) {
    if (!(code >= 1 && code <= static_cast<double>(table.size())) || std::floor(code) != code)
        return "";
    return table[static_cast<std::size_t>(code) - 1];
}

void RAPPORT_ERREUR(const ErrorRef& error, const TextTable& dos_texts,
                    const TextTable& generic_texts, const EntryState& entry) {
    recorded() = ReportCall{error, dos_texts, generic_texts, entry};
    ERRORLEVEL(1);
    __QUIT();
}

const std::optional<ReportCall>& last_report_call() { return recorded(); }

void forget_report_call() { recorded().reset(); }

}  // namespace gesterr
