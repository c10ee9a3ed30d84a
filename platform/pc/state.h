// What the parts of the virtual PC share, inside platform/pc only: the
// profile of the last boot, the wall clock it gives, the equipment word it
// makes, and the CMOS lay-out that a boot asks for. layout.cpp keeps the
// profile and the memory image, cmos.cpp the CMOS, which installs its ports,
// services.cpp the interrupt services.
#pragma once
#include <cstdint>

#include "platform/host/clock.h"
#include "platform/pc/profile.h"

namespace gesterr::pc {

// The profile of the last boot (host defaults before any); profile() is
// its read-only face.
Profile& booted_profile();

// The wall clock: the profile's fixed moment, else the host's local time.
host::CivilTime wall_clock();

// A number 0 to 99 in binary-coded decimal, as the CMOS clock keeps it.
inline std::uint8_t bcd(int n) { return static_cast<std::uint8_t>((n / 10) << 4 | n % 10); }

// The equipment word of INT 11h: the profile's whole word, else made from
// its diskettes, coprocessor, display, serial and parallel ports.
std::uint16_t equipment_word(const Profile& p);

// Installs the CMOS ports (70h, 71h) and lays the 128 CMOS registers out
// from the profile: status, equipment, memory sizes, diskette and disk
// types, century, then the profile's own bytes, then the checksum of
// 10h-2Dh unless the profile gave one.
void lay_cmos(const Profile& p);

}  // namespace gesterr::pc
