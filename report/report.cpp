#include "report/report.h"

#include "platform/dos/dos.h"
#include "platform/dos/environment.h"
#include "platform/dos/files.h"
#include "platform/rt/cp437.h"
#include "platform/rt/ending.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"
#include "platform/screen/screen.h"
#include "platform/startup.h"
#include "probes/native.h"
#include "report/notice.h"
#include "report/sections.h"
#include "ui/dialog.h"

namespace gesterr {
namespace {

// Registered with the platform's reset on first use: before it, there is
// nothing to forget.
std::optional<ReportCall>& recorded() {
    static std::optional<ReportCall> call;
    [[maybe_unused]] static const bool registered = (on_reset_for_test([] { call.reset(); }), true);
    return call;
}

// The widest line and the most lines that the dialog shows.
constexpr std::size_t kNoticeWidth = 74;
constexpr std::size_t kNoticeLines = 19;

// `text` in lines of at most kNoticeWidth characters, each cut after its
// last "\" within the width, or at the width when there is none.
std::vector<std::string> cut_at_folders(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (text.size() - at > kNoticeWidth) {
        const std::size_t slash = text.rfind('\\', at + kNoticeWidth - 1);
        const std::size_t end = slash != std::string::npos && slash >= at ? slash + 1 : at + kNoticeWidth;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    lines.push_back(text.substr(at));
    return lines;
}

// The notice's lines that name the report at `path`, at most `room` of
// them when the path has folders to spare: the middle folders give way to
// "...\", from the first one after the drive's first folder, until the
// lines fit. The drive, the first folder and the file name always stay, so
// a path of host names (255 characters at most) always fits the notice.
std::vector<std::string> path_lines(const std::string& path, std::size_t room) {
    const auto named = [](const std::string& shown) {
        return cut_at_folders("Le fichier '" + shown + "' qui décrit"_cp);
    };
    std::vector<std::string> lines = named(path);
    std::vector<std::string> parts;  // drive, folders, file name
    for (std::size_t at = 0, end = 0; end != std::string::npos; at = end + 1) {
        end = path.find('\\', at);
        parts.push_back(path.substr(at, end - at));
    }
    // The folders between the first one and the file name, kept from the end.
    for (std::size_t kept = parts.size() < 4 ? 0 : parts.size() - 3; lines.size() > room && kept-- > 0;) {
        std::string shown = parts[0] + "\\" + parts[1] + "\\...\\";
        for (std::size_t i = parts.size() - 1 - kept; i < parts.size(); ++i)
            shown += parts[i] + (i + 1 < parts.size() ? "\\" : "");
        lines = named(shown);
    }
    return lines;
}

// The whole of any log: the report's lock covers every byte it may write.
constexpr long long kWholeLog = 0xFFFFFFFFLL;
// How long a report waits for the programs that write theirs before it.
constexpr double kLockWait = 10.0;

// The report file from its opening to its close; closes it on any way out.
class OpenReport {
public:
    // Opens an existing report for reading and writing; creates the file when
    // there is none (one that another program created meanwhile is opened,
    // never emptied). Programs that fail at the same moment write to the one
    // log: each report takes the log's exclusive lock, waiting for the others
    // up to ten seconds, and only then goes to the end, where an empty line
    // ends the old content's last line (in a log this program created, only
    // when another report came first). A lock that cannot be had leaves the
    // report unopened, with the lock violation as its error.
    explicit OpenReport(const std::string& path) {
        bool created = false;
        if (FILE(path)) file.handle = FOPEN(path, 2);
        else file.handle = dos::open_or_create(path, &created);
        if (file.handle == -1) return;
        if (!dos::lock_region(file.handle, 0, kWholeLog, kLockWait)) {
            close();
            dos::set_last_error(dos::kLockViolation);
            return;
        }
        // A log created here may have taken another program's report
        // before this one's lock: the end is where the report goes, after an
        // empty line unless the log is still as this program made it.
        const long end = FSEEK(file.handle, 0, 2);
        if (!created || end > 0) WRITE_LINE(file, "");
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

std::vector<std::string> closing_notice(const std::string& path, bool opened, int failure,
                                        const TextTable& dos_texts) {
    std::vector<std::string> after{"l'erreur survenue dans l'application"};
    if (failure == 0) {
        after.push_back("a été créé..."_cp);
    } else {
        after.push_back(opened ? "est tronqué suite à une erreur DOS : "_cp
                               : "n'a pas pu être créé suite à une erreur DOS : "_cp);
        after.push_back("'" + table_text(dos_texts, failure) + "'");
    }
    after.push_back("");
    after.push_back("Prévenir le responsable informatique !"_cp);
    after.push_back("Vous allez revenir sous DOS");

    std::vector<std::string> lines{""};
    for (std::string& line : path_lines(path, kNoticeLines - lines.size() - after.size()))
        lines.push_back(std::move(line));
    lines.insert(lines.end(), after.begin(), after.end());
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
