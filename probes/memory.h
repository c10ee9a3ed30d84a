// Memory and file handles: conventional and extended memory, the state of
// an expanded-memory manager, and how many file handles the process can
// still open. No probe keeps state or fails.
#pragma once
#include "platform/rt/value.h"

namespace gesterr {

// Conventional memory in KB (INT 12h); 0 when the interrupt is not issued.
double MEM_CONV();
// Extended memory in KB from CMOS registers 17h and 18h; -1 when the index
// write is refused.
double MEM_EXT();
// -1 the vector could not be asked, 0 no manager, 1 "EMMXXXX0", 2
// "$MMXXXX0", 3 "EMMQXXX0" (the device name the INT 67h vector leads to).
double EMS();
// {handles obtained, first + obtained - 1}: fills the handle table with
// "\NUL" and empties it again, newest first; {0, -2} when none could be
// had, the file error of that failure then left set.
Value COUNT_HDLE();

}  // namespace gesterr
