/*
 * Splits a log's bytes into lines and gathers them into reports, each running from a three-line
 * header to its trailer, the next header or the end of the bytes. read_log drives the work:
 * read_header takes the date and language lines, then banner_title tells banners from content for
 * a SectionReader, which fills the same Report. Headers, banners and marks are recognised on the
 * raw bytes, and text is converted to UTF-8 as it is stored. The line views point into the
 * caller's bytes, which must stay in place until read_log returns.
 */
#include "tools/log/reports.h"

#include <algorithm>
#include <array>

#include "platform/rt/cp437.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"

namespace gesterr::tools {
namespace {

// The header's and trailer's lines, in code page 437.
const std::string kStars = [] {
    // The 39 pairs make 78 characters, the last a space; the title (1 + 22 + 32 + 22 + 1) and the
    // trailer (61 + 17) are as wide. Lines are compared whole, so a star line without its final
    // space does not match.
    std::string s;
    for (int i = 0; i < 39; ++i) s += "* ";
    return s;
}();
const std::string kTitle = "*" + std::string(22, ' ') + "RAPPORT DU GESTIONNAIRE D'ERREUR" + std::string(22, ' ') + "*";
const std::string kTrailer = std::string(61, '*') + " Fin du rapport *";

// The sections in the order a report writes them (UTF-8).
const std::array<const char*, 10> kSections = {
    "Objet de l'erreur",        "Actions proposées",     "Pile des fonctions appelantes",
    "Bases de données",         "Environnement du programme", "Mémoire",
    "Système et équipement",    "Environnement du DOS",  "Variables d'environnement de Morvane",
    "Ecran courant",
};

// Each byte drawn as its character, from a table made once: a log of a
// thousand reports holds some ten million of them.
std::string utf8(std::string_view cp437_text) {
    static const std::array<std::string, 256> glyphs = [] {
        std::array<std::string, 256> g;
        for (int b = 0; b < 256; ++b) g[b] = cp437::utf8(cp437::to_unicode[b]);
        return g;
    }();
    std::string out;
    out.reserve(cp437_text.size() + 16);
    for (unsigned char c : cp437_text) {
        if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else out += glyphs[c];
    }
    return out;
}

std::string trim(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return std::string(s);
}

std::string at_line(int n) { return "line " + std::to_string(n) + ": "; }

bool is_header(const std::vector<std::string_view>& lines, std::size_t i) {
    return i + 2 < lines.size() && lines[i] == kStars && lines[i + 1] == kTitle && lines[i + 2] == kStars;
}

// A banner: dashes, " title ", dashes, the two runs of dashes as the
// report's writer makes them. Returns the title, "" when not a banner.
std::string banner_title(std::string_view line) {
    if (line.size() < 5 || line[0] != '-' || line.back() != '-') return "";
    std::size_t open = line.find_first_not_of('-');
    std::size_t close = line.find_last_not_of('-');
    if (open == std::string::npos || line[open] != ' ' || line[close] != ' ' || close <= open + 1) return "";
    std::string title(line.substr(open, close - open + 1));
    // The title still holds its two spaces here. "Mémoire" is 7 bytes, 9 with them, so (78 - 9) /
    // 2 = 34 dashes are expected on each side. Above 78 the unsigned subtraction wraps, but the
    // size test that follows refuses such a title.
    std::size_t dashes = (78 - title.size()) / 2;
    if (title.size() > 76 || open != dashes || line.size() - close - 1 != dashes) return "";
    return title.substr(1, title.size() - 2);
}

bool has_control_bytes(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A line of the database section's tables: box characters (B3h to DAh) or
// the note on the current alias.
bool is_table_line(std::string_view line) {
    std::string t = trim(line);
    if (t.empty()) return false;
    auto first = static_cast<unsigned char>(t[0]);
    return (first >= 0xB3 && first <= 0xDA) || t.rfind("* : ", 0) == 0;
}

// Reads one report's sections from its lines; the labels nest by the
// indentation of their marks ("+", "->", "-").
class SectionReader {
public:
    SectionReader(Report& r) : r_(r) {}

    void banner(const std::string& title, int line) {
        std::string t = utf8(title);
        auto known = std::find(kSections.begin(), kSections.end(), t);
        // next_ is one past the furthest section accepted in order. After "Mémoire" (index 5) it
        // is 6; "Bases de données" (index 3) or a second "Mémoire" is then noted and leaves it at
        // 6. Sections left out are not noted.
        if (known == kSections.end()) r_.notes.push_back(at_line(line) + "unknown section \"" + t + "\"");
        else if (known - kSections.begin() < next_) r_.notes.push_back(at_line(line) + "section \"" + t + "\" out of its order");
        else next_ = static_cast<int>(known - kSections.begin()) + 1;
        // Added even when the title is unknown or misplaced, so that the lines after it have a
        // section to go to.
        r_.sections.push_back({t, {}, {}});
        parents_.clear();
        after_banner_ = true;
    }

    void line(std::string_view text, int n) {
        if (r_.sections.empty()) {
            if (!text.empty()) odd(text, n, "a line before the first section");
            return;
        }
        Section& s = r_.sections.back();
        bool first = after_banner_;
        after_banner_ = false;
        // Tested before empty lines and control bytes are turned away, because screen rows may be
        // either: a dropped blank row would shift the rows below it.
        if (s.title == kSections[9]) {
            // The screen's rows, after the empty line that follows every banner.
            if (!first || !text.empty()) s.lines.push_back(utf8(text));
            return;
        }
        if (text.empty()) return;
        if (has_control_bytes(text)) {
            odd(text, n, "control bytes in a line");
            return;
        }
        if (s.title == kSections[7]) {
            std::size_t eq = text.find('=');
            // The first "=" splits name from value, so a value may hold others, and eq > 4 refuses
            // an empty name. In "  + PATH=C:\DOS" eq is 8: the label is the 4 bytes from 4, and
            // the value starts at 9.
            if (text.rfind("  + ", 0) == 0 && eq != std::string::npos && eq > 4) {
                s.labelled.push_back({utf8(text.substr(4, eq - 4)), utf8(text.substr(eq + 1))});
                return;
            }
        } else if (labelled(text, s)) {
            return;
        } else if (s.title == kSections[3] && is_table_line(text)) {
            s.lines.push_back(utf8(text));
            return;
        }
        odd(text, n, "a line not of the form of its section");
    }

private:
    // "  + Label      : value", "      -> Label : value", "  + Label" (a
    // parent of the sub-lines that follow).
    bool labelled(std::string_view text, Section& s) {
        std::size_t indent = text.find_first_not_of(' ');
        if (indent == std::string::npos || indent == 0) return false;
        std::size_t mark_end = 0;
        if (text.compare(indent, 2, "+ ") == 0) mark_end = indent + 2;
        else if (text.compare(indent, 3, "-> ") == 0) mark_end = indent + 3;
        else if (text.compare(indent, 2, "- ") == 0) mark_end = indent + 2;
        else return false;
        // The label is padded to column 33: its ":" or "?" stands there or
        // later, and one within the value (a path, a time) comes after it.
        std::size_t sep = text.find_first_of(":?", std::max<std::size_t>(mark_end, 20));
        std::string label = trim(text.substr(mark_end, sep == std::string::npos ? std::string::npos : sep - mark_end));
        if (label.empty()) return false;
        while (!parents_.empty() && parents_.back().first >= indent) parents_.pop_back();
        // The loop above has dropped the labels as deep as this one or deeper, so the parents left
        // have growing indents. After "+ A" at indent 2, "-> B" at 6 gives "A > B"; a "-> C" at 6
        // then drops B and gives "A > C".
        std::string key;
        for (const auto& [level, name] : parents_) key += name + " > ";
        key += utf8(label);
        parents_.push_back({indent, utf8(label)});
        // A label without a separator adds no entry of its own, but it counts as read and serves
        // as a parent.
        if (sep != std::string::npos) {
            std::string_view value = text.substr(sep + 1);
            if (!value.empty() && value[0] == ' ') value.remove_prefix(1);
            s.labelled.push_back({key, utf8(value)});
        }
        return true;
    }

    void odd(std::string_view text, int n, const char* what) {
        // The cut at 60 is made on the file's bytes, before conversion, so it cannot split a UTF-8
        // character.
        r_.notes.push_back(at_line(n) + what + ": \"" + utf8(text.substr(0, 60)) + (text.size() > 60 ? "...\"" : "\""));
        if (!r_.sections.empty()) r_.sections.back().lines.push_back(utf8(text));
    }

    Report& r_;
    int next_ = 0;
    bool after_banner_ = false;
    std::vector<std::pair<std::size_t, std::string>> parents_;
};

// The header after its three lines: an empty line, "Date    : dd/mm/yy à
// hh:mm:ss", "Langage : ...", an empty line. Returns the lines it took.
std::size_t read_header(const std::vector<std::string_view>& lines, std::size_t i, Report& r) {
    std::size_t at = i;
    auto n = [&](std::size_t k) { return static_cast<int>(k) + 1; };
    if (at < lines.size() && lines[at].empty()) ++at;
    const std::string date_mark = "Date    : ";
    if (at < lines.size() && lines[at].rfind(date_mark, 0) == 0) {
        std::string_view rest = lines[at].substr(date_mark.size());
        std::size_t sep = rest.find(" \x85 ");  // " à "
        std::string time(sep == std::string::npos ? "" : rest.substr(sep + 3));
        r.date = sep == std::string::npos ? "" : iso_date(rest.substr(0, sep));
        // The size test comes first because the indexes and substr rely on 8 characters. Pairs of
        // digits sort as text in the order of their numbers, so "23" passes and "24" does not.
        bool time_ok = time.size() == 8 && time[2] == ':' && time[5] == ':' &&
                       std::all_of(time.begin(), time.end(), [](char c) { return c == ':' || (c >= '0' && c <= '9'); }) &&
                       time.substr(0, 2) < "24" && time.substr(3, 2) < "60" && time.substr(6, 2) < "60";
        // Date and time stand or fall together: a good date with a bad time leaves both empty.
        if (r.date.empty() || !time_ok) {
            r.date.clear();
            r.notes.push_back(at_line(n(at)) + "a date line that is not a date and a time: \"" + utf8(lines[at]) + "\"");
        } else {
            r.time = time;
        }
        // A bad date line is used up too; otherwise it would be noted again as a line before the
        // first section.
        ++at;
    } else {
        r.notes.push_back(at_line(n(at)) + "no date line after the header");
    }
    const std::string language_mark = "Langage : ";
    if (at < lines.size() && lines[at].rfind(language_mark, 0) == 0) r.language = utf8(lines[at++].substr(language_mark.size()));
    return at - i;
}

}  // namespace

std::string iso_date(std::string_view text) {
    auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (text.size() != 8 && text.size() != 10) return "";
    if (text[2] != '/' || text[5] != '/') return "";
    std::string_view dd = text.substr(0, 2), mm = text.substr(3, 2), yy = text.substr(6);
    if (!digits(dd) || !digits(mm) || !digits(yy)) return "";
    // The run time's own reading: a year of two digits falls in the hundred
    // years from the epoch, at its default (1900).
    SET(_SET_DATEFORMAT, "dd/mm/yyyy");
    SET(_SET_EPOCH, 1900);
    // CTOD reads under the two settings above, which belong to the run time and stay set after the
    // call. "21/03/91" becomes "19910321", then "1991-03-21". An impossible date comes back empty,
    // which DTOS writes as spaces.
    std::string d = DTOS(CTOD(text));
    if (d.find(' ') != std::string::npos || d.size() != 8) return "";
    return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
}

// Both texts must match in full, the label with its parents'. If a title occurs twice, the search
// goes on into the second section when the first lacks the label. An empty result can also be a
// label whose value is empty.
std::string Report::value(std::string_view title, std::string_view label) const {
    for (const auto& s : sections)
        if (s.title == title)
            for (const auto& [key, v] : s.labelled)
                if (key == label) return v;
    return "";
}

Log read_log(std::string_view bytes) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        std::string_view line = bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        at = end == std::string_view::npos ? bytes.size() : end + 1;
    }
    Log log;
    auto n = [](std::size_t k) { return static_cast<int>(k) + 1; };
    std::size_t other_from = 0, other_lines = 0;
    auto outside = [&](std::size_t upto) {
        if (other_lines > 0)
            log.notes.push_back("lines " + std::to_string(n(other_from)) + " to " + std::to_string(upto) + ": " +
                                std::to_string(other_lines) + " lines of text outside any report");
        other_lines = 0;
    };
    for (std::size_t i = 0; i < lines.size();) {
        if (!is_header(lines, i)) {
            if (!lines[i].empty()) {
                if (other_lines == 0) other_from = i;
                ++other_lines;
            }
            ++i;
            continue;
        }
        outside(i);
        // The reference holds until the next emplace_back, which comes only once this report is
        // finished.
        Report& r = log.reports.emplace_back();
        r.number = static_cast<int>(log.reports.size());
        r.first_line = n(i);
        SectionReader sections(r);
        std::size_t j = i + 3;
        j += read_header(lines, j, r);
        for (std::size_t k = i; k < j; ++k) r.text += utf8(lines[k]) + "\n";
        for (; j < lines.size(); ++j) {
            std::string_view line = lines[j];
            if (line == kTrailer) {
                r.whole = true;
                r.text += utf8(line) + "\n";
                ++j;
                break;
            }
            // The header is not consumed, so the outer loop starts the next report on it.
            if (is_header(lines, j)) break;
            r.text += utf8(line) + "\n";
            if (std::string title = banner_title(line); !title.empty()) sections.banner(title, n(j));
            else sections.line(line, n(j));
        }
        // j is one past the index of the last line taken, hence that line's number from 1: a
        // trailer at index 49 leaves j at 50. In a cut report this still counts the blank lines
        // removed from the text below.
        r.last_line = static_cast<int>(j);
        if (!r.whole) {
            // The empty line that separates two reports is not part of a cut one.
            while (r.text.size() >= 2 && r.text.compare(r.text.size() - 2, 2, "\n\n") == 0) r.text.pop_back();
            r.notes.push_back(j < lines.size() ? at_line(n(j)) + "cut: the next report starts before this one's trailer"
                                               : "cut: the file ends before the report's trailer");
        }
        i = j;
    }
    outside(lines.size());
    return log;
}

}  // namespace gesterr::tools
