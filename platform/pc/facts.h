// The named facts of a PC: where the BIOS keeps its data, where the ROM
// keeps its identity, which CMOS register holds what, and the ports and bits
// that go with them. The virtual PC lays its machine out by these names and
// the probes and their tests read it by the same names, so that every
// address is written once.
#pragma once
#include <cstdint>

namespace gesterr::pc {

// A real-mode address: physical = segment * 16 + offset.
struct FarAddress {
    std::uint16_t segment;
    std::uint16_t offset;
};

// The BIOS data area, segment 0040h; offsets within it.
inline constexpr std::uint16_t kBiosDataSegment = 0x0040;
namespace bda {
inline constexpr std::uint16_t kSerialPorts = 0x00;     // 4 words: COM1 to COM4 base ports
inline constexpr std::uint16_t kParallelPorts = 0x08;   // 3 words: LPT1 to LPT3 base ports
inline constexpr std::uint16_t kEquipment = 0x10;       // word: the equipment list of INT 11h
inline constexpr std::uint16_t kMemoryKb = 0x13;        // word: conventional KB of INT 12h
inline constexpr std::uint16_t kShiftState = 0x17;      // byte: keyboard toggles (bits below)
inline constexpr std::uint16_t kKeyboardHead = 0x1A;    // word: type-ahead buffer head
inline constexpr std::uint16_t kKeyboardTail = 0x1C;    // word: type-ahead buffer tail
inline constexpr std::uint16_t kVideoMode = 0x49;       // byte: current video mode
inline constexpr std::uint16_t kColumns = 0x4A;         // word: text columns
inline constexpr std::uint16_t kPageSize = 0x4C;        // word: bytes of one video page
inline constexpr std::uint16_t kCursorShape = 0x60;     // word: end line, start line
inline constexpr std::uint16_t kActivePage = 0x62;      // byte: active display page
inline constexpr std::uint16_t kCrtcPort = 0x63;        // word: CRT controller base port
inline constexpr std::uint16_t kTimerTicks = 0x6C;      // dword: ticks since midnight
inline constexpr std::uint16_t kHardDisks = 0x75;       // byte: number of hard disks
inline constexpr std::uint16_t kKeyboardStart = 0x80;   // word: type-ahead buffer start
inline constexpr std::uint16_t kKeyboardEnd = 0x82;     // word: type-ahead buffer end
inline constexpr std::uint16_t kRowsLess1 = 0x84;       // byte: text rows minus one (EGA, VGA)
inline constexpr std::uint16_t kCharHeight = 0x85;      // word: scan lines a character (EGA, VGA)
}  // namespace bda

// Bits of the shift-state byte at 0040:0017.
namespace shift {
inline constexpr std::uint8_t kInsert = 0x80;
inline constexpr std::uint8_t kCapsLock = 0x40;
inline constexpr std::uint8_t kNumLock = 0x20;
inline constexpr std::uint8_t kScrollLock = 0x10;
}  // namespace shift

// CRT controller base ports: a monochrome adapter answers at 3B4h, the
// colour ones at 3D4h.
inline constexpr std::uint16_t kMonoCrtc = 0x3B4;
inline constexpr std::uint16_t kColourCrtc = 0x3D4;

// Text-mode video memory.
inline constexpr std::uint16_t kMonoVideoSegment = 0xB000;
inline constexpr std::uint16_t kColourVideoSegment = 0xB800;

// The ROM: the identity a program reads to tell one machine from another.
namespace rom {
inline constexpr FarAddress kResetJump{0xF000, 0xFFF0};  // JMP to the power-on code
inline constexpr FarAddress kBiosDate{0xF000, 0xFFF5};   // 8 bytes, MM/DD/YY
inline constexpr FarAddress kModelByte{0xFFFF, 0x000E};  // FCh AT, FEh XT, FDh PCjr, FFh PC
inline constexpr FarAddress kIbmText{0xFE00, 0x000E};    // "IBM" in an IBM or compatible ROM
inline constexpr FarAddress kCompaqText{0xFFFE, 0x000A}; // "COMPAQ"
inline constexpr FarAddress kOlivettiText{0xFC05, 0x0000};  // "OLIVETTI"
}  // namespace rom

// A device driver's header: its 8-byte, blank-padded name stands at offset
// 0Ah; an expanded-memory manager is found by the name in the header that
// the INT 67h vector's segment points at.
inline constexpr std::uint16_t kDeviceNameOffset = 0x0A;

// The CMOS RAM, behind an index port and a data port.
namespace cmos {
inline constexpr std::uint16_t kIndexPort = 0x70;   // bit 7 of the index masks NMI
inline constexpr std::uint16_t kDataPort = 0x71;
inline constexpr std::uint8_t kSeconds = 0x00;
inline constexpr std::uint8_t kMinutes = 0x02;
inline constexpr std::uint8_t kHours = 0x04;
inline constexpr std::uint8_t kWeekday = 0x06;
inline constexpr std::uint8_t kDay = 0x07;
inline constexpr std::uint8_t kMonth = 0x08;
inline constexpr std::uint8_t kYear = 0x09;
inline constexpr std::uint8_t kStatusA = 0x0A;
inline constexpr std::uint8_t kStatusB = 0x0B;
inline constexpr std::uint8_t kStatusD = 0x0D;
inline constexpr std::uint8_t kDiskettes = 0x10;       // high nibble A:, low nibble B:
inline constexpr std::uint8_t kHardDiskTypes = 0x12;   // high nibble disk 0, low nibble disk 1
inline constexpr std::uint8_t kEquipment = 0x14;
inline constexpr std::uint8_t kBaseMemoryLow = 0x15;   // conventional KB, low then high byte
inline constexpr std::uint8_t kBaseMemoryHigh = 0x16;
inline constexpr std::uint8_t kExtendedLow = 0x17;     // extended KB, low then high byte
inline constexpr std::uint8_t kExtendedHigh = 0x18;
inline constexpr std::uint8_t kDisk0Type = 0x19;       // extended type when the nibble is Fh
inline constexpr std::uint8_t kDisk1Type = 0x1A;
inline constexpr std::uint8_t kChecksumHigh = 0x2E;    // sum of 10h to 2Dh, high byte first
inline constexpr std::uint8_t kChecksumLow = 0x2F;
inline constexpr std::uint8_t kExtended2Low = 0x30;    // extended KB found by the POST
inline constexpr std::uint8_t kExtended2High = 0x31;
inline constexpr std::uint8_t kCentury = 0x32;
}  // namespace cmos

// Diskette types of CMOS register 10h, one nibble a drive.
namespace diskette {
inline constexpr int kNone = 0, k360K = 1, k1200K = 2, k720K = 3, k1440K = 4, k2880K = 5;
}

// The base ports that the BIOS data area lists, in the order POST finds them.
inline constexpr std::uint16_t kSerialBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};    // COM1 to COM4
inline constexpr std::uint16_t kParallelBases[3] = {0x378, 0x278, 0x3BC};          // LPT1 to LPT3

// The type-ahead ring of the BIOS data area: 16 keys of two bytes.
namespace bda {
inline constexpr std::uint16_t kKeyboardRing = 0x1E;
inline constexpr std::uint16_t kKeyboardRingEnd = 0x3E;
}  // namespace bda

// The model byte at FFFF:000E of an AT.
namespace model {
inline constexpr std::uint8_t kAt = 0xFC;
}

// INT 10h: AL after AX=1A00h when the display combination is supported, and
// the display codes of BL; BL after AH=12h BL=10h stays 10h without EGA.
namespace display {
inline constexpr std::uint8_t kCombinationSupported = 0x1A;
inline constexpr std::uint8_t kNoEgaInformation = 0x10;
inline constexpr std::uint8_t kMda = 0x01, kCga = 0x02, kEgaColour = 0x04, kVgaColour = 0x08;
}  // namespace display

// Interrupt vectors that the probes issue.
namespace vec {
inline constexpr int kVideo = 0x10, kEquipment = 0x11, kMemorySize = 0x12, kSystem = 0x15,
                     kPrinter = 0x17, kDos = 0x21, kMultiplex = 0x2F, kMouse = 0x33,
                     kExpandedMemory = 0x67;
}

}  // namespace gesterr::pc
