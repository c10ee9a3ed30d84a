// The virtual PC's one seam to the host: the facts a machine profile leaves
// to the host (memory, keyboard LEDs, name, disk space). Nothing here throws.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace gesterr::pc::host {

// Kilobytes of host RAM above the first megabyte; 0 when unknown.
long long extended_kb();

// The BIOS shift-state toggles (20h Num, 40h Caps, 10h Scroll) lit on the
// host keyboard, or nullopt when the LEDs cannot be read.
std::optional<std::uint8_t> keyboard_toggles();

// The host's name (host bytes); "" when unknown.
std::string name();

// Whether `path` names an existing folder.
bool is_folder(const std::string& path);

// Total and available bytes of the file system holding `folder`; nullopt
// when it cannot be measured.
struct Space {
    unsigned long long total, free;
};
std::optional<Space> disk_space(const std::string& folder);

}  // namespace gesterr::pc::host
