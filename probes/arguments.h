// How the native functions and the kit read the arguments the run time hands
// them: argument k of the call, and a number taken as a 16-bit integer.
// Private to the probe library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/rt/value.h"

namespace gesterr::probes {

// Argument k (from 1) of the call; NIL past the last one.
const Value& argument(std::initializer_list<Value> args, std::size_t k);

// The integer part of a number reduced to 16 bits, so that -1 and 65535
// are the same word; 0 for anything that is not a number, and for NaN and
// the infinities, which have no integer part.
std::uint16_t word16(const Value& v);

// A register's 16-bit pattern as the register array returns it: -32768 to
// 32767.
inline double signed16(std::uint16_t w) { return static_cast<std::int16_t>(w); }

}  // namespace gesterr::probes
