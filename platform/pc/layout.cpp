// The memory layout of the virtual PC: interrupt vectors, driver headers,
// ROM, BIOS data area and text pages, laid out from the profile at boot.
#include <algorithm>
#include <array>

#include "platform/pc/machine.h"
#include "platform/pc/memory.h"
#include "platform/pc/state.h"
#include "platform/rt/config.h"
#include "platform/rt/text.h"

namespace gesterr::pc {
namespace {

// The BIOS stubs sit in the ROM: a lone IRET where the IBM ROM has one, for
// the vectors nothing serves, and STI, IRET for each vector the machine
// answers.
constexpr std::uint16_t kRomSegment = 0xF000;
constexpr std::uint16_t kIretOffset = 0xFF53;
constexpr std::uint16_t kStubBase = 0xE000;
constexpr std::uint8_t kIret = 0xCF, kSti = 0xFB;

void poke_text(std::uint32_t address, std::string_view bytes) {
    for (char c : bytes) memory()[address++ & (kMemorySize - 1)] = static_cast<std::uint8_t>(c);
}

void poke_text(FarAddress at, std::string_view bytes) { poke_text(physical(at.segment, at.offset), bytes); }

void set_vector(int n, FarAddress to) {
    poke_word(to.offset, 0, static_cast<std::uint16_t>(n * 4));
    poke_word(to.segment, 0, static_cast<std::uint16_t>(n * 4 + 2));
}

void lay_vectors(const Profile& p) {
    for (int n = 0; n < 0x20; ++n) set_vector(n, {kRomSegment, kIretOffset});
    poke(kIret, kRomSegment, kIretOffset);
    for (int n : {vec::kVideo, vec::kEquipment, vec::kMemorySize, vec::kSystem, vec::kPrinter, vec::kDos,
                  vec::kMultiplex}) {
        auto stub = static_cast<std::uint16_t>(kStubBase + n * 4);
        set_vector(n, {kRomSegment, stub});
        poke(kSti, kRomSegment, stub);
        poke(kIret, kRomSegment, static_cast<std::uint16_t>(stub + 1));
    }
    // A device driver header: next FFFF:FFFF, character device, strategy and
    // interrupt entries, the 8-byte blank-padded name at 0Ah; the vector
    // enters just after it.
    if (!p.ems_name.empty()) {
        const std::uint16_t seg = kEmsDriverHeader.segment, entry = kEmsDriverEntry.offset;
        poke_word(0xFFFF, seg, 0);
        poke_word(0xFFFF, seg, 2);
        poke_word(0xC000, seg, 4);
        poke_word(entry, seg, 6);
        poke_word(entry, seg, 8);
        poke_text(FarAddress{seg, kDeviceNameOffset}, p.ems_name + std::string(8 - p.ems_name.size(), ' '));
        poke(kIret, kEmsDriverEntry.segment, entry);
        set_vector(vec::kExpandedMemory, kEmsDriverEntry);
    }
    if (p.mouse_buttons) {
        poke(kSti, kMouseDriverEntry.segment, kMouseDriverEntry.offset);
        poke(kIret, kMouseDriverEntry.segment, static_cast<std::uint16_t>(kMouseDriverEntry.offset + 1));
        set_vector(vec::kMouse, kMouseDriverEntry);
    }
}

// An AT's ROM: the reset jump to F000:E05B, its date, model byte and maker.
void lay_rom() {
    poke_text(rom::kResetJump, "\xEA\x5B\xE0\x00\xF0");
    poke_text(rom::kBiosDate, "01/10/84");
    poke(model::kAt, rom::kModelByte.segment, rom::kModelByte.offset);
    poke_text(rom::kIbmText, "IBM");
}

void lay_bios_data(const Profile& p) {
    constexpr std::uint16_t seg = kBiosDataSegment;
    auto word_at = [](std::uint16_t offset, int value) { poke_word(static_cast<std::uint16_t>(value), seg, offset); };
    auto byte_at = [](std::uint16_t offset, int value) { poke(static_cast<std::uint8_t>(value), seg, offset); };
    for (int i = 0; i < p.serial_ports; ++i) word_at(static_cast<std::uint16_t>(bda::kSerialPorts + 2 * i), kSerialBases[i]);
    for (int i = 0; i < p.printers; ++i) word_at(static_cast<std::uint16_t>(bda::kParallelPorts + 2 * i), kParallelBases[i]);
    word_at(bda::kEquipment, equipment_word(p));
    word_at(bda::kMemoryKb, p.conventional_kb);
    byte_at(bda::kShiftState, *p.shift_flags);
    // The type-ahead ring, empty: head = tail at its start.
    word_at(bda::kKeyboardHead, bda::kKeyboardRing);
    word_at(bda::kKeyboardTail, bda::kKeyboardRing);
    word_at(bda::kKeyboardStart, bda::kKeyboardRing);
    word_at(bda::kKeyboardEnd, bda::kKeyboardRingEnd);
    byte_at(bda::kVideoMode, p.video_mode);
    word_at(bda::kColumns, p.cols);
    // Page size as the BIOS rounds it: 80 x 25 gives 1000h, 40 x 25 800h.
    word_at(bda::kPageSize, (p.rows * p.cols * 2 + 0xFF) & ~0xFF);
    word_at(bda::kCursorShape, p.mono() ? 0x0B0C : 0x0607);
    word_at(bda::kCrtcPort, p.mono() ? kMonoCrtc : kColourCrtc);
    const host::CivilTime local = wall_clock();
    long seconds = local.hour * 3600L + local.minute * 60L + local.second;
    auto ticks = static_cast<std::uint32_t>(seconds * 1193180LL / 65536);  // 18.2 a second
    word_at(bda::kTimerTicks, static_cast<std::uint16_t>(ticks));
    word_at(bda::kTimerTicks + 2, static_cast<std::uint16_t>(ticks >> 16));
    byte_at(bda::kHardDisks, p.hard_disks());
    if (p.adapter == Adapter::EGA || p.adapter == Adapter::VGA) {
        byte_at(bda::kRowsLess1, p.rows - 1);
        word_at(bda::kCharHeight, p.adapter == Adapter::VGA ? 16 : 14);
    }
}

void lay_out(const Profile& p) {
    clear_memory();
    lay_vectors(p);
    lay_rom();
    lay_bios_data(p);
    set_video_segment(p.mono() ? kMonoVideoSegment : kColourVideoSegment);
    // The text pages as a BIOS leaves them: blanks in light grey on black.
    for (std::uint32_t cell = 0; cell < 0x8000; cell += 2)
        poke_word(0x0720, video_segment(), static_cast<std::uint16_t>(cell));
    for (const auto& line : p.memory_bytes) poke_text(line.address, line.bytes);
    lay_cmos(p);
    set_fixed_clock(p.clock ? *p.clock : -1);
}

}  // namespace

Profile& booted_profile() {
    static Profile profile = parse_profile("", "");
    return profile;
}

const Profile& profile() { return booted_profile(); }

host::CivilTime wall_clock() {
    if (booted_profile().clock) return host::utc_time(*booted_profile().clock);
    return host::local_time(host::now());
}

std::uint16_t equipment_word(const Profile& p) {
    if (p.equipment) return static_cast<std::uint16_t>(*p.equipment);
    int floppies = (p.diskettes[0] != 0) + (p.diskettes[1] != 0);
    int video = std::array{3, 2, 0, 0}[int(p.adapter)];  // 11 mono, 10 colour 80x25, 00 EGA/VGA
    int word = (floppies ? 1 | (floppies - 1) << 6 : 0) | (p.fpu ? 2 : 0) | video << 4 |
               p.serial_ports << 9 | p.printers << 14;
    return static_cast<std::uint16_t>(word);
}

void boot_from_text(std::string_view text, std::string_view file_name) {
    booted_profile() = parse_profile(text, file_name);
    lay_out(booted_profile());
}

void boot() {
    auto file = platform_setting("MORVANE_MACHINE");
    if (!file) return boot_from_text("", "");
    boot_from_text(read_profile_file(*file), *file);
}

}  // namespace gesterr::pc
