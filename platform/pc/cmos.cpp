// The CMOS RAM of the virtual PC: 128 registers behind the index port 70h
// and the data port 71h, the clock registers following the wall clock.
#include <array>

#include "platform/pc/machine.h"
#include "platform/pc/state.h"

namespace gesterr::pc {
namespace {

std::array<std::uint8_t, 128> g_cmos{};
int g_cmos_index = 0;

// The registers below status A: seconds, minutes, hours, weekday, day,
// month and year of the wall clock, in BCD, 24-hour; the alarm registers
// between them keep what was written.
constexpr int kClockEnd = cmos::kStatusA;

std::uint8_t clock_register(int index) {
    const host::CivilTime local = wall_clock();
    switch (index) {
    case cmos::kSeconds: return bcd(local.second);
    case cmos::kMinutes: return bcd(local.minute);
    case cmos::kHours: return bcd(local.hour);
    case cmos::kWeekday: return bcd(local.weekday + 1);
    case cmos::kDay: return bcd(local.day);
    case cmos::kMonth: return bcd(local.month);
    case cmos::kYear: return bcd(local.year % 100);
    }
    return g_cmos[index];
}

// The sum of 10h to 2Dh, high byte in 2Eh, as the BIOS set-up checks it.
void checksum() {
    int sum = 0;
    for (int i = cmos::kDiskettes; i < cmos::kChecksumHigh; ++i) sum += g_cmos[i];
    g_cmos[cmos::kChecksumHigh] = static_cast<std::uint8_t>(sum >> 8);
    g_cmos[cmos::kChecksumLow] = static_cast<std::uint8_t>(sum);
}

void set_pair(int low_register, int value) {
    g_cmos[low_register] = static_cast<std::uint8_t>(value);
    g_cmos[low_register + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint8_t read_data() {
    return g_cmos_index < kClockEnd ? clock_register(g_cmos_index) : g_cmos[g_cmos_index];
}

void write_data(std::uint8_t value) {
    if (g_cmos_index >= kClockEnd) g_cmos[g_cmos_index] = value;
}

}  // namespace

void lay_cmos(const Profile& p) {
    install_port(cmos::kIndexPort, {nullptr, [](std::uint8_t value) { g_cmos_index = value & 0x7F; }});
    install_port(cmos::kDataPort, {read_data, write_data});
    g_cmos.fill(0);
    g_cmos[cmos::kStatusA] = 0x26;  // 32.768 kHz time base, 1024 Hz rate
    g_cmos[cmos::kStatusB] = 0x02;  // 24-hour mode, BCD
    g_cmos[cmos::kStatusD] = 0x80;  // battery good
    g_cmos[cmos::kDiskettes] = static_cast<std::uint8_t>(p.diskettes[0] << 4 | p.diskettes[1]);
    int disks = p.hard_disks();
    // Type Fh points at 19h/1Ah: user type 47 for each fitted disk.
    g_cmos[cmos::kHardDiskTypes] = static_cast<std::uint8_t>((disks >= 1 ? 0xF0 : 0) | (disks >= 2 ? 0x0F : 0));
    if (disks >= 1) g_cmos[cmos::kDisk0Type] = 47;
    if (disks >= 2) g_cmos[cmos::kDisk1Type] = 47;
    g_cmos[cmos::kEquipment] = static_cast<std::uint8_t>((equipment_word(p) & 0xF3) | (p.fpu ? 2 : 0));
    set_pair(cmos::kBaseMemoryLow, p.conventional_kb);
    set_pair(cmos::kExtendedLow, p.extended_kb);
    set_pair(cmos::kExtended2Low, p.extended_kb);
    g_cmos[cmos::kCentury] = bcd(wall_clock().year / 100);
    bool checksum_given = false;
    for (const auto& line : p.cmos_bytes) {
        for (std::size_t i = 0; i < line.bytes.size(); ++i) {
            auto index = line.index + i;
            g_cmos[index] = static_cast<std::uint8_t>(line.bytes[i]);
            checksum_given |= index == cmos::kChecksumHigh || index == cmos::kChecksumLow;
        }
    }
    if (!checksum_given) checksum();
}

}  // namespace gesterr::pc
