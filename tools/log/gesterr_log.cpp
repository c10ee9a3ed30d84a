// gesterr-log, the reader of ERREUR.LOG: lists its reports, shows one in
// UTF-8, or gives them as JSON objects for a bug tracker. What does not make
// sense in the file (a cut report, text outside the reports, a line not of
// its section's form) is read as far as it goes and told on standard error.
//
//   gesterr-log list [FILE] [--since YYYY-MM-DD]
//   gesterr-log show [N|last] [FILE]
//   gesterr-log json [N|all] [FILE] [--since YYYY-MM-DD]
//
// FILE is ERREUR.LOG of the current folder when not given. Exit codes: 0
// when every report read is whole and sound, 1 when something in the file
// did not make sense or the file cannot be read, 2 for bad usage.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/json.h"
#include "tools/log/reports.h"

namespace {

using namespace gesterr::tools;

const char* const kUsage =
    "usage: gesterr-log COMMAND [ARGUMENTS] [FILE]\n"
    "\n"
    "  list [FILE] [--since YYYY-MM-DD]        one line per report: number, date and time,\n"
    "                                          program, error, whole or cut\n"
    "  show [N|last] [FILE]                    one report, in UTF-8 (default: the last)\n"
    "  json [N|all] [FILE] [--since YYYY-MM-DD]\n"
    "                                          the reports as JSON objects (default: all)\n"
    "\n"
    "FILE defaults to ERREUR.LOG. A two-digit year is read as the run time reads it\n"
    "at its default epoch, 1900 (91 is 1991). Exit code 0 when every report read is\n"
    "whole and sound, 1 when something did not make sense, 2 for bad usage.\n";

// Thrown by parse() and caught in main(), which prints `what` ahead of the usage text and exits
// with 2.
struct Usage {
    std::string what;
};

struct Command {
    std::string name;
    std::string which;  // "N", "last", "all", or "" for the default
    std::string file = "ERREUR.LOG";
    std::string since;  // "" for every report
};

// At most eight digits, so std::stoul in main() cannot overflow; parse() takes a longer run of
// digits as a file name.
bool is_number(const std::string& s) {
    return !s.empty() && s.size() < 9 && s.find_first_not_of("0123456789") == std::string::npos;
}

// "1991-03-21", a valid date.
bool is_iso_date(const std::string& s) {
    // The parts are put in the day/month/year order given to iso_date(), so "1991-03-21" goes in
    // as "21/03/1991". Only text that comes back unchanged passes, which is what lets main()
    // compare dates as strings.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    return iso_date(s.substr(8, 2) + "/" + s.substr(5, 2) + "/" + s.substr(0, 4)) == s;
}

Command parse(int argc, char** argv) {
    if (argc < 2) throw Usage{"no command"};
    Command c;
    c.name = argv[1];
    if (c.name != "list" && c.name != "show" && c.name != "json") throw Usage{"unknown command " + c.name};
    bool file_given = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--since") {
            if (c.name == "show") throw Usage{"show takes no --since"};
            // The bound is tested first, so argv[i + 1] is read only when an argument follows. The
            // ++i below then steps over the date, which would otherwise be taken as a file.
            if (i + 1 >= argc || !is_iso_date(argv[i + 1])) throw Usage{"--since takes a date YYYY-MM-DD"};
            c.since = argv[++i];
        } else if (a.rfind("--", 0) == 0) {
            throw Usage{"unknown option " + a};
        } else if (c.name != "list" && c.which.empty() && !file_given &&
                   (is_number(a) || a == (c.name == "show" ? "last" : "all"))) {
            // A number or keyword picks reports only once and only before the file: in "show 3 7",
            // 3 is the report and 7 the file. With list, which has no such choice, "list 7" reads
            // the file 7.
            c.which = a;
        } else if (!file_given) {
            c.file = a;
            file_given = true;
        } else {
            throw Usage{"unexpected argument " + a};
        }
    }
    if (c.which == "0") throw Usage{"reports are numbered from 1"};
    return c;
}

// "C:\d\demo" as "demo".
std::string program_name(const std::string& path) {
    std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void list(const std::vector<const Report*>& reports) {
    for (const Report* r : reports) {
        const char* object = "Objet de l'erreur";
        std::string subsystem = r->value(object, "Sous-système de l'erreur > Description");
        std::string subcode = r->value(object, "Sous-système de l'erreur > Code d'erreur");
        std::string description = r->value(object, "Erreur interne de Morvane > Description");
        std::string program = program_name(r->value("Environnement du programme", "Rép. et nom du programme"));
        // The placeholder is padded to 19 characters, the width of "1991-03-21 10:20:30", to keep
        // the later columns in line.
        std::string when = r->date.empty() ? "(no date)          " : r->date + " " + r->time;
        // "?" stands only when both parts are empty; if one is there, the slash stays and shows
        // which side is missing.
        std::string error = subsystem.empty() && subcode.empty() ? "?" : subsystem + "/" + subcode;
        std::printf("%4d  %s  %-5s  %-10s  %-12s  %s\n", r->number, when.c_str(), r->whole ? "whole" : "cut",
                    program.empty() ? "?" : program.c_str(), error.c_str(), description.c_str());
    }
}

void show(const Report& r) {
    std::fwrite(r.text.data(), 1, r.text.size(), stdout);
}

// A section as a JSON object: one member per label, an array when the label
// repeats, and its other lines as "lines".
void json_section(const Section& s, std::string& out) {
    // The map sorts its keys, so `order` keeps the labels as they first appear in the section. The
    // map holds pointers into s.labelled, which must stay unchanged until the output is built.
    std::vector<std::string> order;
    std::map<std::string, std::vector<const std::string*>> values;
    for (const auto& [key, value] : s.labelled) {
        if (!values.count(key)) order.push_back(key);
        values[key].push_back(&value);
    }
    out += "{";
    // Shared by the labels and the "lines" member: it decides whether a comma is due, and at the
    // end whether anything was written at all.
    bool first = true;
    for (const auto& key : order) {
        out += first ? "\n      " : ",\n      ";
        first = false;
        json_string(key, out);
        out += ": ";
        const auto& v = values[key];
        // A label seen once gives a plain string, a repeated one an array: A=1, B=3, A=2 becomes
        // "A": ["1", "2"], "B": "3". A consumer must accept both forms.
        if (v.size() == 1) {
            json_string(*v[0], out);
            continue;
        }
        out += "[";
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ", ";
            json_string(*v[i], out);
        }
        out += "]";
    }
    if (!s.lines.empty()) {
        out += first ? "\n      \"lines\": [" : ",\n      \"lines\": [";
        first = false;
        for (std::size_t i = 0; i < s.lines.size(); ++i) {
            out += i ? ",\n        " : "\n        ";
            json_string(s.lines[i], out);
        }
        out += "]";
    }
    // Still true here means neither labels nor lines, and the section closes as {} on one line.
    out += first ? "}" : "\n    }";
}

// Appends one object without a newline after it, so main() can add a comma or the closing bracket.
// An empty date or time becomes null, while "notes" is an array even when empty. The sections
// follow as members named by their titles.
void json_report(const Report& r, std::string& out) {
    out += "{\n    \"number\": " + std::to_string(r.number) + ",\n    \"first_line\": " + std::to_string(r.first_line) +
           ",\n    \"whole\": " + (r.whole ? "true" : "false") + ",\n    \"date\": ";
    if (r.date.empty()) out += "null";
    else json_string(r.date, out);
    out += ",\n    \"time\": ";
    if (r.time.empty()) out += "null";
    else json_string(r.time, out);
    out += ",\n    \"language\": ";
    json_string(r.language, out);
    out += ",\n    \"notes\": [";
    for (std::size_t i = 0; i < r.notes.size(); ++i) {
        if (i) out += ", ";
        json_string(r.notes[i], out);
    }
    out += "]";
    for (const auto& s : r.sections) {
        out += ",\n    ";
        json_string(s.title, out);
        out += ": ";
        json_section(s, out);
    }
    out += "\n  }";
}

}  // namespace

int main(int argc, char** argv) {
    // Looked for before parsing, so help is given with exit code 0 even when the other arguments
    // are wrong.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::cout << kUsage;
            return 0;
        }
    Command c;
    try {
        c = parse(argc, argv);
    } catch (const Usage& u) {
        std::cerr << "gesterr-log: " << u.what << "\n" << kUsage;
        return 2;
    }
    // Binary mode hands read_log() the bytes as they are, without the line-end conversion Windows
    // makes in text mode.
    std::ifstream in(c.file, std::ios::binary);
    if (!in) {
        std::cerr << "gesterr-log: " << c.file << ": cannot be read\n";
        return 1;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    Log log = read_log(bytes.str());

    std::vector<const Report*> chosen;
    // Dates of the form YYYY-MM-DD sort as text in calendar order, so >= is enough. A report
    // without a date is left out once --since is given. The pointers refer into log.reports, which
    // must not change from here on.
    for (const auto& r : log.reports)
        if (c.since.empty() || (!r.date.empty() && r.date >= c.since)) chosen.push_back(&r);
    // A number counts within the whole file and replaces the selection above, so "json 3 --since
    // 1995-01-01" gives report 3 even if it is older.
    if (c.name != "list" && is_number(c.which)) {
        std::size_t n = std::stoul(c.which);
        if (n > log.reports.size()) {
            std::cerr << "gesterr-log: " << c.file << ": no report " << n << " (it holds " << log.reports.size() << ")\n";
            return 1;
        }
        chosen = {&log.reports[n - 1]};
    } else if (c.name == "show") {
        // back() needs a report to exist; the empty case goes on to the message and exit code 1
        // below.
        if (log.reports.empty()) chosen.clear();
        else chosen = {&log.reports.back()};
    }

    bool trouble = false;
    // Notes on the file itself count whichever reports were chosen, and are printed before the
    // empty-log exit so that they can explain it.
    for (const auto& note : log.notes) {
        std::cerr << c.file << ": " << note << "\n";
        trouble = true;
    }
    if (log.reports.empty()) {
        std::cerr << c.file << ": holds no report\n";
        return 1;
    }
    // Only the chosen reports are checked: one left out by --since or by number does not change
    // the exit code.
    for (const Report* r : chosen)
        for (const auto& note : r->notes) {
            std::cerr << c.file << ": report " << r->number << ", " << note << "\n";
            trouble = true;
        }

    if (c.name == "list") {
        list(chosen);
    } else if (c.name == "show") {
        // There is a report here, as show ignores dates and an empty log has already returned.
        show(*chosen.front());
    } else {
        std::string out;
        // A single number gives a bare object; "all" or no choice gives an array, even for one
        // report.
        bool one = is_number(c.which);
        if (!one) out += "[\n  ";
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            if (i) out += ",\n  ";
            json_report(*chosen[i], out);
        }
        // When --since leaves nothing, the opening "[" is closed at once and the output is still
        // valid JSON, an empty array.
        out += one ? "\n" : (chosen.empty() ? "]\n" : "\n]\n");
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return trouble ? 1 : 0;
}
