// The interrupt services of the virtual PC: the hooks installed over its
// vectors, then the BIOS's and DOS's own answers, from the booted profile
// and the memory image.
#include <algorithm>
#include <array>
#include <cctype>

#include "platform/host/files.h"
#include "platform/pc/machine.h"
#include "platform/pc/memory.h"
#include "platform/pc/state.h"

namespace gesterr::pc {
namespace {

// Function-local, so that a hook installed while other modules start up
// finds the table built.
std::array<InterruptHandler, 256>& hooks() {
    static std::array<InterruptHandler, 256> table;
    return table;
}

// Each service returns whether it answered; one that did not leaves the
// registers to be put back as they came.
bool bios_video(const Profile& p, Registers& r) {
    if (r.ax == 0x1A00) {
        set_low(r.ax, static_cast<std::uint8_t>(p.int10_dcc));
        if (p.int10_dcc == display::kCombinationSupported) r.bx = static_cast<std::uint16_t>(p.int10_display);
        return true;
    }
    if (high(r.ax) == 0x12 && low(r.bx) == 0x10) {
        if (p.int10_ega_bl == display::kNoEgaInformation) return false;
        set_low(r.bx, static_cast<std::uint8_t>(p.int10_ega_bl));
        set_high(r.bx, p.mono() ? 1 : 0);
        r.cx = 0x0009;  // no feature bits; switches of an enhanced colour display
        return true;
    }
    return false;
}

DriveTable& drive_table() {
    static DriveTable table;
    return table;
}

char current_drive(const Profile& p) { return drive_table().current ? drive_table().current() : p.current; }

std::string drive_folder(const Profile& p, char letter) {
    if (drive_table().folder) return drive_table().folder(letter);
    auto it = p.drives.find(letter);
    return it == p.drives.end() ? "" : it->second;
}

// Function 36h's answer for drive `letter` (A to Z) whose host folder is
// `host_folder`.
void disk_free(const Profile& p, char letter, const std::string& host_folder, Registers& r) {
    std::optional<DiskSpace> space;
    if (auto given = p.spaces.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
        given != p.spaces.end())
        space = given->second;
    else if (auto host = host::disk_space(host_folder))
        space = host_disk_fields(host->total, host->free);
    if (!space || space->sectors_per_cluster == 0xFFFF) {
        r.ax = 0xFFFF;
        return;
    }
    r.ax = space->sectors_per_cluster;
    r.bx = space->free_clusters;
    r.cx = space->bytes_per_sector;
    r.dx = space->total_clusters;
    r.flags &= ~1;
}

bool dos_function(const Profile& p, Registers& r) {
    switch (high(r.ax)) {
    case 0x19:
        set_low(r.ax, static_cast<std::uint8_t>(current_drive(p) - 'A'));
        return true;
    case 0x30:
        // From DOS 5 on, AL=01h asks for the version flags in BH (none: DOS
        // is not in ROM) instead of the OEM number (FFh, Microsoft); serial 0.
        r.bx = p.dos_major >= 5 && low(r.ax) == 0x01 ? 0x0000 : 0xFF00;
        r.ax = static_cast<std::uint16_t>(p.dos_minor << 8 | p.dos_major);
        r.cx = 0;
        return true;
    case 0x35: {
        auto at = static_cast<std::uint16_t>(low(r.ax) * 4);
        r.bx = peek_word(0, at);
        r.es = peek_word(0, static_cast<std::uint16_t>(at + 2));
        return true;
    }
    case 0x36: {
        const int number = low(r.dx);
        const char letter = number == 0 ? current_drive(p) : number <= 26 ? static_cast<char>('A' + number - 1) : 0;
        const std::string folder = letter ? drive_folder(p, letter) : "";
        if (folder.empty())
            r.ax = 0xFFFF;
        else
            disk_free(p, letter, folder, r);
        return true;
    }
    }
    return false;
}

bool service(int n, Registers& r) {
    const Profile& p = booted_profile();
    switch (n) {
    case vec::kVideo: return bios_video(p, r);
    case vec::kEquipment: r.ax = peek_word(kBiosDataSegment, bda::kEquipment); return true;
    case vec::kMemorySize: r.ax = peek_word(kBiosDataSegment, bda::kMemoryKb); return true;
    case vec::kSystem:
        if (high(r.ax) != 0x88) return false;
        r.ax = static_cast<std::uint16_t>(p.extended_kb);
        r.flags &= ~1;
        return true;
    case vec::kPrinter:
        if (high(r.ax) != 0x02 || r.dx > 2) return false;
        set_high(r.ax, static_cast<std::uint8_t>(p.printer_status[r.dx]));
        return true;
    case vec::kDos: return dos_function(p, r);
    case vec::kMultiplex:
        if (r.ax != 0x1000) return false;
        if (p.share) set_low(r.ax, 0xFF);
        return true;
    case vec::kMouse:
        if (r.ax != 0 || !p.mouse_buttons) return false;
        r.ax = 0xFFFF;
        r.bx = p.mouse_buttons == 2 ? 0xFFFF : static_cast<std::uint16_t>(p.mouse_buttons);
        return true;
    case vec::kExpandedMemory:
        if (p.ems_name.empty()) return false;
        if (high(r.ax) == 0x40) { set_high(r.ax, 0); return true; }
        if (high(r.ax) == 0x46) { r.ax = static_cast<std::uint16_t>(p.ems_version); return true; }
        return false;
    }
    return false;
}

}  // namespace

void int86(int n, Registers& r) {
    n &= 0xFF;
    const Registers saved = r;
    if (hooks()[n] && hooks()[n](r)) return;
    r = saved;
    if (service(n, r)) return;
    r = saved;
}

void hook_interrupt(int n, InterruptHandler handler) { hooks()[n & 0xFF] = std::move(handler); }

void install_drive_table(DriveTable table) { drive_table() = std::move(table); }

// Function 36h answers in 16-bit fields, as DOS does: the cluster grows
// (512-byte sectors, up to 64 a cluster) until the disk fits in 65535
// clusters, so a large host disk shows as at most about 2 GB and programs
// that multiply the fields still get a sane figure.
DiskSpace host_disk_fields(unsigned long long total, unsigned long long free) {
    constexpr unsigned long long kSector = 512, kMaxClusters = 65535;
    unsigned long long per_cluster = 1;
    while (per_cluster < 64 && total / (kSector * per_cluster) > kMaxClusters) per_cluster *= 2;
    auto clusters = [&](unsigned long long bytes) {
        return static_cast<std::uint16_t>(std::min(bytes / (kSector * per_cluster), kMaxClusters));
    };
    return {kSector, static_cast<std::uint16_t>(per_cluster), clusters(free), clusters(total)};
}

}  // namespace gesterr::pc
