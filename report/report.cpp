#include "report/report.h"

#include <cmath>

#include "platform/dos/environment.h"
#include "platform/dos/files.h"
#include "platform/rt/cp437.h"
#include "platform/rt/ending.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"
#include "platform/screen/screen.h"
#include "probes/native.h"
#include "report/notice.h"
#include "report/sections.h"
#include "ui/dialog.h"

namespace gesterr {
namespace {

std::optional<ReportCall>& recorded() {
    static std::optional<ReportCall> call;
    return call;
}

// The widest line that the dialog shows.
constexpr std::size_t kNoticeWidth = 74;

// The report file from its opening to its close; closes it on any way out.
class OpenReport {
public:
    // Opens an existing report for reading and writing and goes to its end,
    // where an empty line ends the old content's last line; creates the file
    // when there is none.
    explicit OpenReport(const std::string& path) {
        if (FILE(path)) {
            file.handle = FOPEN(path, 2);
            if (file.handle != -1) {
                FSEEK(file.handle, 0, 2);
                WRITE_LINE(file, "");
            }
        } else {
            file.handle = FCREATE(path, 0);
        }
    }
    ~OpenReport() { close(); }
    OpenReport(const OpenReport&) = delete;
    OpenReport& operator=(const OpenReport&) = delete;

    // FCLOSE sets the file error to the result of the close.
    void close() {
        if (file.handle != -1) FCLOSE(file.handle);
        file.handle = -1;
    }

    ReportFile file;
};

void write_header(ReportFile& report) {
    const std::string stars = REPLICATE("* ", 39);
    WRITE_LINE(report, stars);
    WRITE_LINE(report, "*" + PADC("RAPPORT DU GESTIONNAIRE D'ERREUR", 76) + "*");
    WRITE_LINE(report, stars);
    WRITE_LINE(report, "");
    WRITE_LINE(report, "Date    : " + DTOC(DATE()) + " à "_cp + TIME());
    WRITE_LINE(report, "Langage : " + VERSION());
    WRITE_LINE(report, "");
}

void write_trailer(ReportFile& report) { WRITE_LINE(report, REPLICATE("*", 61) + " Fin du rapport *"); }

}  // namespace

std::string table_text(const TextTable& table, double code) {
    if (!(code >= 1 && code <= static_cast<double>(table.size())) || std::floor(code) != code)
        return "";
    return table[static_cast<std::size_t>(code) - 1];
}

std::vector<std::string> closing_notice(const std::string& path, bool opened, int failure,
                                        const TextTable& dos_texts) {
    std::vector<std::string> lines{""};
    const std::string named = "Le fichier '" + path + "' qui décrit"_cp;
    for (std::size_t at = 0; at < named.size(); at += kNoticeWidth) lines.push_back(named.substr(at, kNoticeWidth));
    lines.push_back("l'erreur survenue dans l'application");
    if (failure == 0) {
        lines.push_back("a été créé..."_cp);
    } else {
        lines.push_back(opened ? "est tronqué suite à une erreur DOS : "_cp
                               : "n'a pas pu être créé suite à une erreur DOS : "_cp);
        lines.push_back("'" + table_text(dos_texts, failure) + "'");
    }
    lines.push_back("");
    lines.push_back("Prévenir le responsable informatique !"_cp);
    lines.push_back("Vous allez revenir sous DOS");
    return lines;
}

void RAPPORT_ERREUR(const ErrorRef& error, const TextTable& dos_texts,
                    const TextTable& generic_texts, const EntryState& entry) {
    recorded() = ReportCall{error, dos_texts, generic_texts, entry};
    // SIGTERM or SIGHUP waits for the report's end, its __QUIT: the report
    // is written whole and the closing notice shown.
    ending::Hold hold;
    const std::string program = ORIGIN();
    const std::string path = LEFT(program, RAT("\\", program)) + "ERREUR.LOG";

    OpenReport report(path);
    const bool opened = report.file.handle != -1;
    if (opened) {
        // Every date of the report, in every section, in the day-first form.
        SET(_SET_DATEFORMAT, __SETCENTU() ? "dd/mm/yyyy" : "dd/mm/yy");
        ReportFile& file = report.file;
        write_header(file);
        error_section(file, *error, dos_texts, generic_texts);
        actions_section(file, *error);
        call_stack_section(file);
        write_banner(file, " Bases de données "_cp);
        LIT_BASES(file);
        program_section(file, program, entry);
        memory_section(file);
        system_section(file, entry);
        dos_environment_section(file);
        settings_section(file);
        screen_section(file);
        write_trailer(file);
        report.close();
    }
    // A line lost on the way counts even when a later file operation has
    // cleared the error: the notice never takes a cut report for a whole one.
    const int failure = opened && report.file.first_failure != 0 ? report.file.first_failure : FERROR();

    const Value configuration = Value::array({
        "╔═╗║╝═╚║"_cp,
        Value::array({"N/R", "BG+*/R", "W+/R", "W+/B", "R+/B", "N"}),
        true,
    });
    Array lines;
    for (std::string& line : closing_notice(path, opened, failure, dos_texts)) lines.emplace_back(std::move(line));
    DIALOG(configuration, Value::array(std::move(lines)), " Quitter ", 1);
    __CLEAR();
    ERRORLEVEL(1);
    __QUIT();
}

const std::optional<ReportCall>& last_report_call() { return recorded(); }

void forget_report_call() { recorded().reset(); }

}  // namespace gesterr
