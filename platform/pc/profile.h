// The machine profile: what the virtual PC is fitted with and how the DOS
// personality, the screen and the run time start. Parsed strictly from a text
// file (sections [memory] [cmos] [services] [dos] [runtime], one setting a
// line, `#` comments); every key is declared once in profile_keys() with its
// default, allowed values and help. Where the profile is silent, host
// defaults fill the fields, so a Profile is always complete.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gesterr::pc {

// One declared profile key. A key whose name ends in ".X" takes a drive
// letter in place of X (drive.D, label.D).
struct ProfileKey {
    const char* section;  // "memory", "cmos", "services", "dos" or "runtime"
    const char* name;
    const char* fallback; // default, as the README shows it
    const char* allowed;  // allowed values, as the README shows it
    const char* help;
};
const std::vector<ProfileKey>& profile_keys();

enum class Adapter { MDA, CGA, EGA, VGA };

// Bytes laid from an address ([memory]) or from a CMOS register ([cmos]),
// applied after everything else, in the order of the file.
struct MemoryBytes {
    std::uint32_t address;  // physical, below 1 MiB
    std::string bytes;
};
struct CmosBytes {
    int index;              // 0 to 127
    std::string bytes;
};

// A drive's figures as DOS function 36h gives them, in the order of the
// profile's space.X: bytes per sector (CX), sectors per cluster (AX; FFFFh
// marks a drive that cannot be measured), free clusters (BX), total
// clusters (DX).
struct DiskSpace {
    std::uint16_t bytes_per_sector = 0, sectors_per_cluster = 0, free_clusters = 0, total_clusters = 0;
    bool operator==(const DiskSpace&) const = default;
};

struct Profile {
    // [memory] and [cmos]
    std::vector<MemoryBytes> memory_bytes;
    std::vector<CmosBytes> cmos_bytes;

    // [services]
    Adapter adapter = Adapter::VGA;
    int int10_dcc = 0x1A;        // AL after INT 10h AX=1A00h
    int int10_display = 0x08;    // BL after INT 10h AX=1A00h (active display code)
    int int10_ega_bl = 0x03;     // BL after INT 10h AH=12h BL=10h; 10h = no EGA/VGA
    int video_mode = 3;          // BDA 0040:0049
    bool fpu = true;
    int serial_ports = 2;
    int printers = 1;
    std::array<int, 2> diskettes{0, 0};  // CMOS types of A: and B: (0 none, 1 360K ... 5 2.88M)
    std::optional<int> equipment;        // explicit equipment word; else made from the above
    int conventional_kb = 640;
    int extended_kb = 0;                 // host RAM above 1 MiB, at most 65535
    std::array<int, 3> printer_status{0x90, 0x30, 0x30};  // AH after INT 17h AH=02h
    int dos_major = 6, dos_minor = 22;
    bool share = true;
    int mouse_buttons = 0;               // 0: no mouse driver
    std::string ems_name;                // code page 437; "" for no manager
    int ems_version = 0x40;              // BCD, AL after INT 67h AH=46h
    std::optional<int> shift_flags;      // BDA 0040:0017; else the host's keyboard LEDs

    // [dos]
    int files = 40;
    char current = 'C';
    std::map<char, std::string> drives;  // letter -> host folder (host bytes); C: -> "/" by default
    std::map<char, std::string> labels;  // letter -> volume label, code page 437
    std::map<char, DiskSpace> spaces;    // letter -> function 36h's figures; else the host's

    // [runtime]
    std::string netname;                 // code page 437; the host's name by default
    std::map<int, long> memory;          // MEMORY(n) for n = 0, 1, 2, 101, 104, 105
    int rows = 25, cols = 80;
    std::optional<long long> clock;      // fixed moment: wall-clock seconds since 1970, no time zone

    bool mono() const { return adapter == Adapter::MDA; }
    // Mapped drives from C: on, each standing for one hard disk.
    int hard_disks() const;
};

// The most a profile file may hold; a profile is a few kilobytes.
inline constexpr std::size_t kMaxProfileBytes = 1u << 20;

// Reads the profile file `file` whole, without ever blocking on it or
// reading more than kMaxProfileBytes: only a regular file is read. Returns
// its text. Throws StartupError{"file:0: cause"}, the cause one of "cannot
// read the machine profile" (it cannot be opened, or is a folder), "the
// machine profile is not a regular file" (a named pipe, a device, a
// socket), "the machine profile holds N bytes, more than the 1048576
// allowed", "the machine profile cannot be read: <host error>" (a read that
// fails, even part-way).
std::string read_profile_file(const std::string& file);

// Parses a profile's text over the host defaults. `file_name` is only used
// in messages. Throws StartupError{"file:line: cause"} on the first bad line.
// A message shows what it quotes of the profile cut to its first 32
// characters, and control bytes and bytes that are not UTF-8 as \xHH, so that
// it stays one short line that a terminal only prints. A text (in double
// quotes) that holds a NUL byte is a bad line.
Profile parse_profile(std::string_view text, std::string_view file_name);

// The profile of the last boot (host defaults before any).
const Profile& profile();

}  // namespace gesterr::pc
