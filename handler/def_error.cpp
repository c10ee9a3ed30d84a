#include "handler/def_error.h"

#include <array>
#include <string>
#include <vector>

#include "handler/error_msg.h"
#include "handler/tables.h"
#include "platform/db/workarea.h"
#include "platform/dos/environment.h"
#include "platform/rt/cp437.h"
#include "platform/rt/ending.h"
#include "platform/rt/frames.h"
#include "platform/rt/settings.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "probes/machine.h"
#include "report/report.h"

namespace gesterr {
namespace {

const std::string kArrow = "   -> ";

// The dialog's lines: what went wrong, then where, then the call to choose.
// The texts go in as they stand, neither cut nor padded.
std::vector<std::string> message_lines(const ErrorObject& e, const TextTable& dos_texts,
                                       const TextTable& generic_texts) {
    std::vector<std::string> lines;
    if (e.OSCODE != 0) {
        lines.push_back("+ Description de l'erreur DOS");
        lines.push_back(kArrow + table_text(dos_texts, e.OSCODE));
    }
    // The description itself is not shown, only the French text of its code.
    if (!EMPTY(e.DESCRIPTIO)) {
        lines.push_back("+ Description de l'erreur interne");
        lines.push_back(kArrow + table_text(generic_texts, e.GENCODE));
    }
    lines.emplace_back();
    if (!EMPTY(e.FILENAME)) {
        lines.push_back("+ Fichier incriminé"_cp);
        lines.push_back(kArrow + e.FILENAME);
    } else if (!EMPTY(e.OPERATION)) {
        lines.push_back("+ Opération fautive"_cp);
        lines.push_back(kArrow + e.OPERATION);
    }
    lines.emplace_back();
    lines.emplace_back();
    lines.push_back("     <<< CHOISISSEZ UNE ACTION... >>>");
    return lines;
}

// True locks the choice: [0] retry, [1] the default action. Retry is offered
// only while fewer than four attempts have been counted.
std::array<bool, 2> disable_flags(const ErrorObject& e) {
    return {!(e.CANRETRY && e.TRIES < 4), !e.CANDEFAULT};
}

}  // namespace

// The frame's line follows the calls of the dialog and the report, so that
// the report's call stack names them.
Value DEF_ERROR(const ErrorRef& e) {
    Frame frame("DEF_ERROR");
    // The state the report prints, read before the handler draws or reads
    // anything, so that it is the application's at the moment of the error.
    EntryState entry;
    entry.toggles = STATUS_KEY();
    entry.row = ROW();
    entry.col = COL();
    entry.last_key = LASTKEY();
    const TextTable dos_texts = dos_error_table();
    const TextTable generic_texts = generic_error_table();

    // Too little memory for a dialog: straight to the report, even for the
    // errors that would otherwise be resolved silently.
    if (MEMORY(0) <= 32) {
        frame.here(); RAPPORT_ERREUR(e, dos_texts, generic_texts, entry);
    }

    // Resolved without asking: an open error on a file the run time flagged
    // as a network error takes its default; a zero divisor gives 0.
    if (e->GENCODE == double{EG_OPEN} && NETERR() && e->CANDEFAULT) return false;
    if (e->GENCODE == double{EG_ZERODIV}) return 0;

    const bool saved_cancel = SETCANCEL(false);
    const std::vector<std::string> lines = message_lines(*e, dos_texts, generic_texts);
    const std::array<bool, 2> disabled = disable_flags(*e);
    // The dialog goes to the screen even while the application prints.
    const Value saved_device = SET(_SET_DEVICE);
    SET(_SET_DEVICE, "SCREEN");
    const std::string title = e->SEVERITY > 1 ? " Erreur ! " : " Problème ! "_cp;
    // SIGTERM or SIGHUP while the dialog waits counts as "Quitter".
    const int choice = [&] {
        ending::Hold hold;
        frame.here(); return ERROR_MSG(title, lines, disabled);
    }();
    SETCANCEL(saved_cancel);
    // Only a retry puts the device back: the other choices leave the
    // application's output on the screen.
    switch (choice) {
        case 1:
            SET(_SET_DEVICE, saved_device);
            return true;
        case 2:
            return false;
        case 3:
            BREAK(Value(ObjectRef(e)));
    }
    frame.here(); RAPPORT_ERREUR(e, dos_texts, generic_texts, entry);
}

}  // namespace gesterr
