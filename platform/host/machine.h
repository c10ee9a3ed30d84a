// The facts of the host machine that a machine profile leaves to it
// (memory, keyboard LEDs, name, disk space), and the reading of a small
// file such as the profile itself. Nothing here throws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace gesterr::host {

// Kilobytes of host RAM above the first megabyte; 0 when unknown.
long long extended_kb();

// The BIOS shift-state toggles (20h Num, 40h Caps, 10h Scroll) lit on the
// host keyboard, or nullopt when the LEDs cannot be read.
std::optional<std::uint8_t> keyboard_toggles();

// The host's name (host bytes); "" when unknown.
std::string name();

// The text of a small regular file, read without ever blocking: the file is
// opened non-blocking and its type checked before any read, so a named pipe
// or a device is refused as it stands. At most `limit` bytes are read.
struct FileText {
    enum Outcome { kRead, kCannotOpen, kFolder, kNotRegular, kTooLarge, kReadError };
    Outcome outcome = kCannotOpen;
    std::string text;                 // the whole file when kRead
    unsigned long long size = 0;      // its size when kTooLarge; 0 when the size was not told
    int error = 0;                    // errno of kCannotOpen and kReadError
};
FileText read_small_file(const std::string& path, std::size_t limit);

}  // namespace gesterr::host
