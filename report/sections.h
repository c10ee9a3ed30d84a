// The sections of the diagnostic report, private to the report module: the
// report procedure calls them in its order, and the module's tests call them
// one by one. Each writes every one of its lines through WRITE_LINE, from
// its banner (LIT_BASES: from the line after it) to the empty line that ends
// it (the screen copy ends without one), and walks all of its lines even
// while the file error makes WRITE_LINE skip them. None raises an error or
// changes what it reports on.
#pragma once
#include <string>

#include "platform/rt/error.h"
#include "platform/rt/text_table.h"
#include "platform/rt/value.h"
#include "report/entry.h"
#include "report/write_line.h"

namespace gesterr {

// " Objet de l'erreur ": severity, general and subsystem codes, file,
// operation, arguments, DOS error; the codes' texts from the two tables ("" for
// a code outside them).
void error_section(ReportFile& report, const ErrorObject& e, const TextTable& dos_texts,
                   const TextTable& generic_texts);
// " Actions proposées ": default, retry and its attempts, substitution.
void actions_section(ReportFile& report, const ErrorObject& e);
// " Pile des fonctions appelantes ": the routines from depth 2 outward (depth 0
// is the handler, 1 its error block), then the input field of READVAR and
// GETACTIVE.
void call_stack_section(ReportFile& report);

// The body of " Bases de données ", after its banner: the general table of
// the work areas from 1 up to the first unused one, each area's fields,
// indexes, filter and relation, and the table of indicators.
void LIT_BASES(ReportFile& report);

// " Environnement du programme ": workstation, program path (`program`, as
// ORIGIN gave it), disks, screen, the cursor and last key recorded on entry,
// handles, printers, mouse.
void program_section(ReportFile& report, const std::string& program, const EntryState& entry);
// " Mémoire ": conventional, extended and the run time's memory, EMS.
void memory_section(ReportFile& report);
// " Système et équipement ": machine, DOS, video, equipment, drives, and the
// keyboard toggles recorded on entry.
void system_section(ReportFile& report, const EntryState& entry);
// " Environnement du DOS ": the environment strings in their order, the
// value of a variable whose name tells of a secret replaced by "********".
void dos_environment_section(ReportFile& report);
// " Variables d'environnement de Morvane ": the 37 settings (SET_ENV).
void settings_section(ReportFile& report);
// " Ecran courant ": the characters of the screen, code 0 left out, in lines
// of the screen's width.
void screen_section(ReportFile& report);

}  // namespace gesterr
