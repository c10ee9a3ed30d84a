// The virtual PC: the interrupt services, the I/O ports and the CMOS of a
// real-mode machine laid out from a machine profile. Every interrupt number
// and every port number is safe: an interrupt that nothing serves returns
// with the registers unchanged, a port that nothing answers reads 0.
// Memory the machine lays out (layout.cpp): the vectors and BIOS data area
// (0000:0000 to 0050:0000), the expanded-memory driver's header and the
// mouse driver's entry in low memory (below), the ROM at F000h-FFFFh, the
// text pages of the video segment (blanks, attribute 07h); the rest is zero
// and free for the DOS personality. The CMOS and its ports are cmos.cpp's,
// the interrupt services services.cpp's, the port registry ports.cpp's.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/pc/facts.h"
#include "platform/pc/profile.h"

namespace gesterr::pc {

// The 8086 registers handed to and returned by an interrupt.
struct Registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0, flags = 0;
};

inline std::uint8_t low(std::uint16_t r) { return static_cast<std::uint8_t>(r); }
inline std::uint8_t high(std::uint16_t r) { return static_cast<std::uint8_t>(r >> 8); }
inline void set_low(std::uint16_t& r, std::uint8_t v) { r = static_cast<std::uint16_t>((r & 0xFF00) | v); }
inline void set_high(std::uint16_t& r, std::uint8_t v) { r = static_cast<std::uint16_t>((r & 0x00FF) | v << 8); }

// Where the machine keeps the drivers its vectors lead to: the
// expanded-memory driver's device header (INT 67h enters at offset 12h, just
// after it) and the mouse driver's entry, above the BIOS data area and out of
// the way of the DOS personality's own blocks.
inline constexpr FarAddress kEmsDriverHeader{0x0C80, 0x0000};
inline constexpr FarAddress kEmsDriverEntry{0x0C80, 0x0012};
inline constexpr FarAddress kMouseDriverEntry{0x0CA0, 0x0000};

// Lays out the machine from the profile named by MORVANE_MACHINE (read as
// read_profile_file does), or from host defaults when it is unset (before a
// boot the memory is all zero and the services answer from host defaults):
// memory image (BIOS data area, ROM, interrupt vectors, driver header),
// CMOS, video segment, fixed clock. Hooks installed with hook_interrupt stay
// in place. Throws StartupError{"file:line: cause"} on an unreadable or bad
// profile.
void boot();

// The same from a profile's text; `file_name` is only used in messages.
// An empty text gives the host defaults. Throws StartupError as boot() does.
void boot_from_text(std::string_view text, std::string_view file_name);

// Issues software interrupt n (its low byte selects the vector) and returns
// when it has run, as on a real PC: the hook of that vector, if any, is asked
// first; when it declines, the machine's own service answers; when nothing
// answers, the vector leads to a bare IRET and the registers come back
// exactly as they went in. The call is issued in every case; whether a
// service answered shows only in the registers, as it does to a program.
//
// The machine's own services: 10h (AX=1A00h display combination, AH=12h
// BL=10h EGA information, which a CGA or MDA leaves unanswered), 11h
// equipment word (BDA 0040:0010), 12h conventional KB (BDA 0040:0013), 15h
// AH=88h extended KB, 17h AH=02h printer status, 21h functions 19h (the
// current drive of the drive table in AL, 0 for A:), 30h (DOS version; BH
// the OEM number FFh, or from DOS 5 on with AL=01h the version flags 00h;
// BL:CX serial 0), 35h (vector from the vector table: ES:BX) and 36h (disk
// space of drive DL, 0 the current one, of the drive table: the profile's
// space.X for that letter when it gives one, else the folder's real space as
// host_disk_fields gives it; AX sectors per cluster, BX free clusters, CX
// bytes per sector, DX total clusters, carry clear; AX = FFFFh, the others
// unchanged, for an unmapped drive or one that cannot be measured), 2Fh
// AX=1000h SHARE check, 33h AX=0 mouse reset when a mouse driver is fitted,
// 67h AH=40h/46h when an expanded-memory manager is present.
void int86(int n, Registers& r);

// A service installed over interrupt n: returns true when it answered (the
// registers then hold its results), false to let the machine's own service
// answer (whatever it wrote to the registers is undone first). One hook per
// interrupt: a new hook replaces the one before, an empty function removes
// it.
using InterruptHandler = std::function<bool(Registers&)>;
void hook_interrupt(int n, InterruptHandler handler);

// The drives that INT 21h functions 19h and 36h answer about: the current
// drive (an upper-case letter) and the host folder of a drive letter ("" when
// the letter is not mapped). Until one is installed, or with empty
// functions, the booted profile's drives answer. The DOS personality installs
// its own, so that both functions see its current drive and mappings as they
// stand; it stays installed across boots, as hooks do.
struct DriveTable {
    std::function<char()> current;
    std::function<std::string(char)> folder;
};
void install_drive_table(DriveTable table);

// A host disk of `total` bytes, `free` of them available, in function 36h's
// 16-bit fields as DOS gives them: 512-byte sectors, the smallest cluster of
// 1 to 64 sectors (a power of two) that counts the disk in 65535 clusters,
// each count cut to 65535.
DiskSpace host_disk_fields(unsigned long long total, unsigned long long free);

// An I/O port of a device: what a read gives and what a write does (an empty
// function reads 0, or ignores the write). Each device installs its own
// ports, as it hooks its interrupts; one device per port, a new one
// replacing the one before. The CMOS installs 70h and 71h when the machine
// boots.
struct Port {
    std::function<std::uint8_t()> read;
    std::function<void(std::uint8_t)> write;
};
void install_port(std::uint16_t port, Port device);

// Port input: the device's read at `port`, 0 when no device holds it. The
// CMOS: 71h reads the register selected through 70h (bit 7 of the index,
// the NMI mask, is ignored; the clock registers 00h-09h read the moment of
// the call).
std::uint8_t inp(std::uint16_t port);
// Port output: the device's write at `port`, ignored when no device holds
// it. The CMOS: 70h selects the register, 71h writes it (the clock registers
// keep following the clock).
void outp(std::uint16_t port, std::uint8_t value);

}  // namespace gesterr::pc
