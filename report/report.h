// The diagnostic report procedure, RAPPORT_ERREUR: the end of the error
// handler's quit path. It appends a report to ERREUR.LOG in the folder of
// the executable (or creates it), tells the user in a closing notice whether
// the report was written whole, and ends the program with exit code 1; it
// never returns to its caller.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/text_table.h"
#include "platform/rt/value.h"
#include "report/entry.h"

namespace gesterr {

// Writes the report: the header, the ten sections and the trailer, each line
// through WRITE_LINE; the date format is set to "dd/mm/yyyy" (century on) or
// "dd/mm/yy" for the rest of the run. Then shows the closing notice with
// DIALOG and waits for its "Ok", clears the screen, sets ERRORLEVEL(1) and
// ends the program with __QUIT (which unwinds to the start-up code). A file
// that cannot be opened or created, or a line that was not written whole, is
// told in the notice with the DOS error's text; nothing is raised. It opens
// no frame of its own, so that the call stack it reports counts from its
// caller, the handler (depth 0), and the handler's error block (depth 1).
[[noreturn]] void RAPPORT_ERREUR(const ErrorRef& error, const TextTable& dos_texts,
                                 const TextTable& generic_texts, const EntryState& entry);

// The arguments of the last RAPPORT_ERREUR call of this process, kept before
// anything is written, for tests.
struct ReportCall {
    ErrorRef error;
    TextTable dos_texts;
    TextTable generic_texts;
    EntryState entry;
};
const std::optional<ReportCall>& last_report_call();
void forget_report_call();

}  // namespace gesterr
