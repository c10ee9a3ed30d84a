// What the report's sections learn of the machine in its own words: the
// expanded-memory manager's state as a French text, the lines of the
// hard-disk drives, the disk-size figures, and the lines of the run time's
// settings. Private to the report module; nothing here raises an error.
#pragma once
#include <string>
#include <vector>

#include "report/write_line.h"

namespace gesterr {

// The text for the code of EMS: "Gestionnaire Activé", "Gestionnaire non
// activé", "Mémoire indisponible (mode NOVCPI)"... ("" for a code EMS never
// gives).
std::string ETAT_EMS();

// A byte count in the picture "999 999 999" without its leading blanks:
// "1 474 560", "512", "0"; "*** *** ***" from 1 000 000 000 on.
std::string disk_size(double bytes);

// Four report lines for each hard-disk drive from C: up to the
// `hard_disks`-th letter that exists (DOS gives it a size): the drive, its
// volume label without its "." ("Aucun" when it has none), its total and its
// free bytes.
std::vector<std::string> DRIVES(double hard_disks);

// Writes one line for each of the 37 settings of the run time, its name and
// its value as FORMAT_VAR shows it; every setting is read and formatted even
// while the file error makes WRITE_LINE skip the lines.
void SET_ENV(ReportFile& report);

}  // namespace gesterr
