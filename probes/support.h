// Private helpers of the probe library: how the native functions and the kit
// read the arguments the run time hands them (argument k, a number taken as
// a 16-bit integer), and how the probes read register bytes and memory texts
// back through the kit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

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

// The low and high byte of a register element, from its 16-bit pattern.
inline int low_byte(const Value& reg) { return word16(reg) & 0xFF; }
inline int high_byte(const Value& reg) { return word16(reg) >> 8; }

// `n` bytes read with FT_PEEK from segment:offset onwards, as a text; the
// segment may be a register element, negative when its top bit is set.
std::string peek_text(const Value& segment, int offset, int n);

}  // namespace gesterr::probes
