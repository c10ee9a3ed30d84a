// Drives and printers: the current drive, a drive's size, the diskette
// types of the CMOS, and the status of a parallel printer. No probe keeps
// state or fails.
#pragma once
#include <string>

#include "platform/rt/value.h"

namespace gesterr {

// The current drive as "C:"; "" when the interrupt is not issued.
std::string CURDRIVE();
// {total bytes, free bytes} of the drive (0 current, 1 A:...; not a number:
// the current drive); {0, 0} for an invalid drive.
Value INFO_DRIVE(const Value& drive = {});
// One text a diskette drive of CMOS register 10h, A: first ("A: 3.5'' -
// 1.44 MO"); {"Non déterminé"} when the CMOS index cannot be written.
Value INFO_LECTE();
// Stores "Erreur", then the status text of printer 1 to 3 (NIL: 1), into
// `status` when it is a reference; true when the printer is ready.
bool IS_PRINTER(const Value& printer, const Value& status);

}  // namespace gesterr
