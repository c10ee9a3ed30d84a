// The report's one way of writing a line, and the layout pieces that every
// section shares. A line is its code page 437 text and CR LF, written only
// while the platform's last file error (FERROR) is 0; a failed or short
// write is absorbed here, line by line, and remembered in the report file
// so that the closing notice never takes a cut report for a whole one.
#pragma once
#include <string>
#include <string_view>

namespace gesterr {

// The open report: its DOS handle, -1 when the file could be neither opened
// nor created, and the DOS error of the first line that was not written
// whole (0 while every line was). Owned by the report procedure from the
// opening of the file to its close.
struct ReportFile {
    int handle = -1;
    int first_failure = 0;
};

// WRITE_LINE: when FERROR() is 0, writes `text` and CR LF, LEN(text) + 2
// bytes, in one FWRITE; otherwise writes nothing. A line skipped for a set
// file error, or written short, is a failure: the first one is kept in
// `report.first_failure` as the file error at that moment, or 29 (write
// fault) for a short write that DOS did not report.
void WRITE_LINE(ReportFile& report, std::string_view text);

// A section banner: n dashes, the title, n dashes, n = INT((78 - LEN) / 2),
// through WRITE_LINE. The title carries its framing blanks (" Mémoire ").
void write_banner(ReportFile& report, std::string_view title);

// A plain number: STR without a width, leading blanks removed ("42", "-7",
// "1.5").
std::string plain_number(double n);

// The yes/no answer: "Oui" for true, "Non" for false.
std::string yes_no(bool answer);

}  // namespace gesterr
