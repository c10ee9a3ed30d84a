// The diagnostic report procedure, RAPPORT_ERREUR: the end of the error
// handler's quit path. It receives the error object, the handler's two text
// tables and what the handler recorded on entry, and ends the program with
// exit code 1; it never returns to its caller.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/value.h"

namespace gesterr {

// A fixed list of texts counted from 1: the text at a position describes the
// code equal to that position (the DOS and generic error text tables).
using TextTable = std::vector<std::string>;

// The text for `code`; "" when the code is not a whole number from 1 to the
// table's size. A lookup never fails.
std::string table_text(const TextTable& table, double code);

// What the handler recorded on entry, before it drew or read anything.
struct EntryState {
    Value toggles;  // STATUS_KEY's array: Insert, Caps Lock, Num Lock, Scroll Lock
    int row = 0;
    int col = 0;
    int last_key = 0;
};

// Ends the program with exit code 1 (ERRORLEVEL(1), then __QUIT, which
// unwinds to the start-up code). Writing ERREUR.LOG comes later.
[[noreturn]] void RAPPORT_ERREUR(const ErrorRef& error, const TextTable& dos_texts,
                                 const TextTable& generic_texts, const EntryState& entry);

// The arguments of the last RAPPORT_ERREUR call of this process, for tests.
struct ReportCall {
    ErrorRef error;
    TextTable dos_texts;
    TextTable generic_texts;
    EntryState entry;
};
const std::optional<ReportCall>& last_report_call();
void forget_report_call();

}  // namespace gesterr
