// Machine and operating-system identification: model, maker, BIOS date,
// equipment, video adapter, mouse, keyboard toggles, DOS version, SHARE.
// Each probe reaches the machine only through the kit and the native
// functions, keeps no state and never fails: what it cannot learn gives the
// neutral answer stated for it.
#pragma once
#include <string>

#include "platform/rt/value.h"

namespace gesterr {

// "PC/AT" (model byte FCh or FFh), "PCjr" (FDh), "PC/XT" (FEh), else
// "Indéterminé".
std::string TYPE_PC();
// "IBM ou compatible PC", "COMPAQ", "OLIVETTI" (first ROM text found, case
// counting), else "Machine inconnue".
std::string MARQUE_PC();
// The 8 bytes at F000:FFF5 as stored, when MARQUE_PC names IBM; else "?".
std::string DATE_BIOS();
// Five numbers: diskette drives, serial ports, parallel ports, coprocessor
// (1 or 0), hard disks; five NIL elements when the interrupt is not issued.
Value BIOS_EQUIP();
// Four values: adapter ("Monochrome", "VGA", "EGA", "CGA" or "Non
// déterminée"), video mode, active page, page size in bytes.
Value INFOS_VIDE();
// True when a mouse driver answers its reset (which resets it).
bool IS_MOUSE();
// Four logicals: Insert, Caps Lock, Num Lock, Scroll Lock.
Value STATUS_KEY();
// Always "MS/PC-DOS".
std::string OS();
// The DOS version as major "." minor ("6.22", "5.0", "4.5"); "" when the
// interrupt is not issued.
std::string DOS_VER();
// True when SHARE answers its installation check.
bool IS_SHARE();

}  // namespace gesterr
