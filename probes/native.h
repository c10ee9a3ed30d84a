// The native probe functions: what the run time offers no service for (the
// executable's path, the environment, a drive's geometry, the keyboard
// toggles) and the decoding of raw machine words (the equipment word, the
// printer status byte). Each takes its arguments as the run time passes them
// to a native function, their count and kinds included, and never raises an
// error: a missing or wrongly typed argument gives the neutral result below.
// A number "taken as a 16-bit integer" is its integer part reduced to 16
// bits (-1 and 65535 are the same word); any other kind counts as 0. Results
// are stored into an array argument, never grown, or into a reference.
#pragma once
#include <initializer_list>
#include <string>

#include "platform/rt/value.h"

namespace gesterr {

// The running executable's drive, directory and name as DOS handed it to
// the program; "" when there is none.
std::string ORIGIN();

// The count of environment strings; when argument 1 is an array, string i
// goes into element i for every i that fits.
Value GET_ENV_C(std::initializer_list<Value> args);

// Decodes the equipment word (argument 1) into elements 1 to 4 of argument
// 2: diskette drives, serial ports, parallel ports, coprocessor (1 or 0).
// Returns NIL.
Value LIT_BYTE_C(std::initializer_list<Value> args);

// DOS function 36h for drive argument 1 (0 current, 1 A:...): elements 1 to
// 4 of argument 2 receive bytes per sector, sectors per cluster (65535 for
// an invalid drive), free clusters, total clusters. Returns NIL.
Value DRIVE_C(std::initializer_list<Value> args);

// The four toggles of the shift-state byte into elements 1 to 4 of argument
// 1: Insert, Caps Lock, Num Lock, Scroll Lock. Returns NIL.
Value ETAT_K_C(std::initializer_list<Value> args);

// Decodes the printer status byte (argument 1, low 8 bits) into "Prête",
// "Plus de papier", "Non disponible" or "Abscente", stored into argument 2
// when it is a reference; returns true exactly for "Prête".
Value LIT_PRT_C(std::initializer_list<Value> args);

}  // namespace gesterr
