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

// WRITE_LINE: when FERROR() is 0, writes `text` and CR LF in one FWRITE;
// otherwise writes nothing. The bytes of the text that would end or hide a
// line, CR (0Dh), LF (0Ah), 1Ah and NUL, are written as the four characters
// \x0D, \x0A, \x1A, \x00, so that no value copied into a line forges
// another line or hides the rest of the file from a DOS-style reader; every
// other byte is written as it is. A line skipped for a set file error, or
// written short, is a failure: the first one is kept in
// `report.first_failure` as the file error at that moment, or 29 (write
// fault) for a short write that DOS did not report.
void WRITE_LINE(ReportFile& report, std::string_view text);

// WRITE_LINE for the screen copy, whose cells are written byte for byte,
// whatever characters they hold.
void write_cells(ReportFile& report, std::string_view cells);

// A section banner: n dashes, the title, n dashes, n = INT((78 - LEN) / 2),
// through WRITE_LINE. The title carries its framing blanks (" Mémoire ").
void write_banner(ReportFile& report, std::string_view title);

// A plain number: a whole number is its digits, with a "-" when negative,
// whatever SET FIXED and SET DECIMALS say ("42", "-7"); a fractional one is
// STR without a width, leading blanks removed ("1.5", or "1.50" with SET
// FIXED on).
std::string plain_number(double n);

// The yes/no answer: "Oui" for true, "Non" for false.
std::string yes_no(bool answer);

}  // namespace gesterr
