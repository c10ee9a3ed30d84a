// The reports of an ERREUR.LOG file, read without trusting it: the file is
// code page 437 with CR LF line ends, reports one after another from the
// header of "* " pairs to the trailer "... Fin du rapport *". Whatever does
// not make sense (a report cut before its trailer, text outside any report,
// a line that is not of its section's form, control bytes) is read as far as
// it goes and noted. Every text here is UTF-8, each byte of the file drawn
// as its code page 437 character, so that no byte of the file reaches a
// terminal as a control code.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gesterr::tools {

// One section of a report: its banner's title, its labelled lines in order
// (the label of a sub-line follows its parent's, "Erreur interne de Morvane
// > Code d'erreur") and its other lines (tables, the screen copy, lines not
// of the section's form).
struct Section {
    std::string title;
    std::vector<std::pair<std::string, std::string>> labelled;
    std::vector<std::string> lines;
};

struct Report {
    int number = 0;      // from 1, in the order of the file
    int first_line = 0;  // of the file, from 1
    int last_line = 0;
    bool whole = false;  // it ends with its trailer
    std::string date;    // "1991-03-21", "" when the header has no valid date
    std::string time;    // "14:05:09"
    std::string language;
    std::vector<Section> sections;
    std::string text;                // every line, each ended by LF, for showing it
    std::vector<std::string> notes;  // what did not make sense, with its line

    // The value of the first line labelled `label` in the section `title`;
    // "" when there is none.
    std::string value(std::string_view title, std::string_view label) const;
};

struct Log {
    std::vector<Report> reports;
    std::vector<std::string> notes;  // text outside the reports
};

// Reads the bytes of a log.
Log read_log(std::string_view bytes);

// A date of a report: "dd/mm/yy" or "dd/mm/yyyy" as "yyyy-mm-dd", a year of
// two digits read with the run time's epoch rule at its default epoch, 1900
// (the hundred years from 1900: 91 is 1991, 05 is 1905); "" when it is not a
// valid date.
std::string iso_date(std::string_view text);

}  // namespace gesterr::tools
