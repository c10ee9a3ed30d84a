// The interrupt and port kit: a software interrupt with the register array
// in and out, one byte of real-mode memory, one byte from or to an I/O port,
// all on the machine the platform lays out. Arguments come as the run time
// passes them to a native function; nothing here raises an error.
#pragma once
#include <initializer_list>

#include "platform/rt/value.h"

namespace gesterr {

// The register array's elements, from 1.
enum Register { R_AX = 1, R_BX, R_CX, R_DX, R_SI, R_DI, R_BP, R_DS, R_ES, R_FLAGS };

// FT_INT86(n, registers): with exactly two arguments, a number and an array,
// loads AX to ES from elements 1 to 9 (each taken as a 16-bit integer),
// issues interrupt n and stores AX to ES and FLAGS into elements 1 to 10 as
// signed 16-bit numbers (elements past the array's end are dropped); returns
// true, whether or not a service of the machine answered, since an
// unanswered interrupt returns as well. Any other call returns false and
// changes nothing.
Value FT_INT86(std::initializer_list<Value> args);

// FT_PEEK(segment, offset): the byte at segment:offset, 0 to 255; -1 with
// fewer than two arguments or one that is not a number.
Value FT_PEEK(std::initializer_list<Value> args);

// FT_INP(port): the byte read from the port, 0 to 255; 0 without a number.
Value FT_INP(std::initializer_list<Value> args);

// FT_OUTP(port, value): writes the low 8 bits of value to a port 0 to 255
// and returns true; false, writing nothing, for a port above 255 or fewer
// than two numbers.
Value FT_OUTP(std::initializer_list<Value> args);

}  // namespace gesterr
