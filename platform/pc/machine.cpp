#include "platform/pc/machine.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/pc/host.h"
#include "platform/pc/memory.h"
#include "platform/pc/profile.h"
#include "platform/rt/config.h"
#include "platform/rt/text.h"

namespace gesterr::pc {
namespace {

Profile& state() {
    static Profile profile = parse_profile("", "");
    return profile;
}
std::array<std::uint8_t, 128> g_cmos{};
int g_cmos_index = 0;
// Function-local, so that a hook installed while other modules start up
// finds the table built.
std::array<InterruptHandler, 256>& hooks() {
    static std::array<InterruptHandler, 256> table;
    return table;
}

// Where the machine keeps what its vectors point at. The BIOS stubs sit in
// the ROM; the expanded-memory and mouse drivers in low memory above the
// BIOS data area, out of the way of the DOS personality's own blocks.
constexpr std::uint16_t kRomSegment = 0xF000;
constexpr std::uint16_t kIretOffset = 0xFF53;  // a lone IRET, where the IBM ROM has one
constexpr std::uint16_t kStubBase = 0xE000;    // service stubs: STI, IRET
constexpr std::uint16_t kEmsSegment = 0x0C80;
constexpr std::uint16_t kMouseSegment = 0x0CA0;

std::uint16_t bcd(int n) { return static_cast<std::uint16_t>((n / 10) << 4 | n % 10); }

// The wall clock: the profile's fixed moment, else the host's local time.
std::tm wall_clock() {
    std::tm tm{};
    if (state().clock) {
        std::time_t t = std::time_t(*state().clock);
        gmtime_r(&t, &tm);
    } else {
        std::time_t t = std::time(nullptr);
        localtime_r(&t, &tm);
    }
    return tm;
}

void poke_text(std::uint32_t address, std::string_view bytes) {
    for (char c : bytes) memory()[address++ & (kMemorySize - 1)] = static_cast<std::uint8_t>(c);
}

void set_vector(int n, std::uint16_t segment, std::uint16_t offset) {
    poke_word(offset, 0, static_cast<std::uint16_t>(n * 4));
    poke_word(segment, 0, static_cast<std::uint16_t>(n * 4 + 2));
}

std::uint16_t equipment_word(const Profile& p) {
    if (p.equipment) return static_cast<std::uint16_t>(*p.equipment);
    int floppies = (p.diskettes[0] != 0) + (p.diskettes[1] != 0);
    int video = std::array{3, 2, 0, 0}[int(p.adapter)];  // 11 mono, 10 colour 80x25, 00 EGA/VGA
    int word = (floppies ? 1 | (floppies - 1) << 6 : 0) | (p.fpu ? 2 : 0) | video << 4 |
               p.serial_ports << 9 | p.printers << 14;
    return static_cast<std::uint16_t>(word);
}

void lay_vectors(const Profile& p) {
    for (int n = 0; n < 0x20; ++n) set_vector(n, kRomSegment, kIretOffset);
    memory()[physical(kRomSegment, kIretOffset)] = 0xCF;
    for (int n : {0x10, 0x11, 0x12, 0x15, 0x17, 0x21, 0x2F}) {
        auto stub = static_cast<std::uint16_t>(kStubBase + n * 4);
        set_vector(n, kRomSegment, stub);
        poke(0xFB, kRomSegment, stub);
        poke(0xCF, kRomSegment, static_cast<std::uint16_t>(stub + 1));
    }
    // A device driver header: next FFFF:FFFF, character device, strategy and
    // interrupt entries, the 8-byte blank-padded name at 0Ah; the vector enters
    // just after it.
    if (!p.ems_name.empty()) {
        std::string name = p.ems_name + std::string(8 - p.ems_name.size(), ' ');
        poke_word(0xFFFF, kEmsSegment, 0);
        poke_word(0xFFFF, kEmsSegment, 2);
        poke_word(0xC000, kEmsSegment, 4);
        poke_word(0x0012, kEmsSegment, 6);
        poke_word(0x0012, kEmsSegment, 8);
        poke_text(physical(kEmsSegment, 0x0A), name);
        poke(0xCF, kEmsSegment, 0x12);
        set_vector(0x67, kEmsSegment, 0x0012);
    }
    if (p.mouse_buttons) {
        poke(0xFB, kMouseSegment, 0);
        poke(0xCF, kMouseSegment, 1);
        set_vector(0x33, kMouseSegment, 0);
    }
}

void lay_rom() {
    poke_text(physical(0xF000, 0xFFF0), "\xEA\x5B\xE0\x00\xF0");  // JMP F000:E05B
    poke_text(physical(0xF000, 0xFFF5), "01/10/84");
    poke(0xFC, 0xFFFF, 0x000E);
    poke_text(physical(0xFE00, 0x000E), "IBM");
}

void lay_bios_data(const Profile& p) {
    constexpr std::uint16_t bda = 0x0040;
    static constexpr std::uint16_t com[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8}, lpt[] = {0x378, 0x278, 0x3BC};
    for (int i = 0; i < p.serial_ports; ++i) poke_word(com[i], bda, static_cast<std::uint16_t>(2 * i));
    for (int i = 0; i < p.printers; ++i) poke_word(lpt[i], bda, static_cast<std::uint16_t>(8 + 2 * i));
    poke_word(equipment_word(p), bda, 0x10);
    poke_word(static_cast<std::uint16_t>(p.conventional_kb), bda, 0x13);
    poke(static_cast<std::uint8_t>(*p.shift_flags), bda, 0x17);
    poke_word(0x1E, bda, 0x1A);  // keyboard buffer empty: head = tail
    poke_word(0x1E, bda, 0x1C);
    poke_word(0x1E, bda, 0x80);
    poke_word(0x3E, bda, 0x82);
    poke(static_cast<std::uint8_t>(p.video_mode), bda, 0x49);
    poke_word(static_cast<std::uint16_t>(p.cols), bda, 0x4A);
    // Page size as the BIOS rounds it: 80 x 25 gives 1000h, 40 x 25 800h.
    poke_word(static_cast<std::uint16_t>((p.rows * p.cols * 2 + 0xFF) & ~0xFF), bda, 0x4C);
    poke_word(p.mono() ? 0x0B0C : 0x0607, bda, 0x60);
    poke_word(p.mono() ? 0x3B4 : 0x3D4, bda, 0x63);
    std::tm local = wall_clock();
    long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    auto ticks = static_cast<std::uint32_t>(seconds * 1193180LL / 65536);  // 18.2 a second
    poke_word(static_cast<std::uint16_t>(ticks), bda, 0x6C);
    poke_word(static_cast<std::uint16_t>(ticks >> 16), bda, 0x6E);
    poke(static_cast<std::uint8_t>(p.hard_disks()), bda, 0x75);
    bool ega_class = p.adapter == Adapter::EGA || p.adapter == Adapter::VGA;
    if (ega_class) {
        poke(static_cast<std::uint8_t>(p.rows - 1), bda, 0x84);
        poke_word(p.adapter == Adapter::VGA ? 16 : 14, bda, 0x85);
    }
}

void checksum() {
    int sum = 0;
    for (int i = 0x10; i <= 0x2D; ++i) sum += g_cmos[i];
    g_cmos[0x2E] = static_cast<std::uint8_t>(sum >> 8);
    g_cmos[0x2F] = static_cast<std::uint8_t>(sum);
}

void lay_cmos(const Profile& p) {
    g_cmos.fill(0);
    g_cmos[0x0A] = 0x26;  // 32.768 kHz time base, 1024 Hz rate
    g_cmos[0x0B] = 0x02;  // 24-hour mode, BCD
    g_cmos[0x0D] = 0x80;  // battery good
    g_cmos[0x10] = static_cast<std::uint8_t>(p.diskettes[0] << 4 | p.diskettes[1]);
    int disks = p.hard_disks();
    // Type Fh points at 19h/1Ah: user type 47 for each fitted disk.
    g_cmos[0x12] = static_cast<std::uint8_t>((disks >= 1 ? 0xF0 : 0) | (disks >= 2 ? 0x0F : 0));
    if (disks >= 1) g_cmos[0x19] = 47;
    if (disks >= 2) g_cmos[0x1A] = 47;
    std::uint16_t equipment = equipment_word(p);
    g_cmos[0x14] = static_cast<std::uint8_t>((equipment & 0xF3) | (p.fpu ? 2 : 0));
    g_cmos[0x15] = static_cast<std::uint8_t>(p.conventional_kb);
    g_cmos[0x16] = static_cast<std::uint8_t>(p.conventional_kb >> 8);
    for (int at : {0x17, 0x30}) {
        g_cmos[at] = static_cast<std::uint8_t>(p.extended_kb);
        g_cmos[at + 1] = static_cast<std::uint8_t>(p.extended_kb >> 8);
    }
    std::tm local = wall_clock();
    g_cmos[0x32] = static_cast<std::uint8_t>(bcd((local.tm_year + 1900) / 100));
    bool checksum_given = false;
    for (const auto& line : p.cmos_bytes) {
        for (std::size_t i = 0; i < line.bytes.size(); ++i) {
            auto index = line.index + i;
            g_cmos[index] = static_cast<std::uint8_t>(line.bytes[i]);
            checksum_given |= index == 0x2E || index == 0x2F;
        }
    }
    if (!checksum_given) checksum();
}

void lay_out(const Profile& p) {
    std::fill(memory(), memory() + kMemorySize, std::uint8_t(0));
    lay_vectors(p);
    lay_rom();
    lay_bios_data(p);
    set_video_segment(p.mono() ? 0xB000 : 0xB800);
    // The text pages as a BIOS leaves them: blanks in light grey on black.
    for (std::uint32_t cell = 0; cell < 0x8000; cell += 2)
        poke_word(0x0720, video_segment(), static_cast<std::uint16_t>(cell));
    for (const auto& line : p.memory_bytes) poke_text(line.address, line.bytes);
    lay_cmos(p);
    set_fixed_clock(p.clock ? *p.clock : -1);
}

// The machine's own answers; false leaves the registers as they came.
bool bios_video(Registers& r) {
    if (r.ax == 0x1A00) {
        set_low(r.ax, static_cast<std::uint8_t>(state().int10_dcc));
        if (state().int10_dcc == 0x1A) r.bx = static_cast<std::uint16_t>(state().int10_display);
        return true;
    }
    if (high(r.ax) == 0x12 && low(r.bx) == 0x10) {
        if (state().int10_ega_bl == 0x10) return false;
        set_low(r.bx, static_cast<std::uint8_t>(state().int10_ega_bl));
        set_high(r.bx, state().mono() ? 1 : 0);
        r.cx = 0x0009;  // no feature bits; switches of an enhanced colour display
        return true;
    }
    return false;
}

bool dos_function(Registers& r) {
    switch (high(r.ax)) {
    case 0x19:
        set_low(r.ax, static_cast<std::uint8_t>(state().current - 'A'));
        return true;
    case 0x30:
        r.ax = static_cast<std::uint16_t>(state().dos_minor << 8 | state().dos_major);
        r.bx = 0xFF00;  // OEM Microsoft, serial 0
        r.cx = 0;
        return true;
    case 0x35: {
        auto at = static_cast<std::uint16_t>(low(r.ax) * 4);
        r.bx = peek_word(0, at);
        r.es = peek_word(0, static_cast<std::uint16_t>(at + 2));
        return true;
    }
    case 0x36: {
        int drive = low(r.dx) == 0 ? state().current : 'A' + low(r.dx) - 1;
        auto it = state().drives.find(static_cast<char>(drive));
        if (it == state().drives.end())
            r.ax = 0xFFFF;
        else
            disk_free(it->second, r);
        return true;
    }
    }
    return false;
}

bool service(int n, Registers& r) {
    const Profile& p = state();
    switch (n) {
    case 0x10: return bios_video(r);
    case 0x11: r.ax = peek_word(0x40, 0x10); return true;
    case 0x12: r.ax = peek_word(0x40, 0x13); return true;
    case 0x15:
        if (high(r.ax) != 0x88) return false;
        r.ax = static_cast<std::uint16_t>(p.extended_kb);
        r.flags &= ~1;
        return true;
    case 0x17:
        if (high(r.ax) != 0x02 || r.dx > 2) return false;
        set_high(r.ax, static_cast<std::uint8_t>(p.printer_status[r.dx]));
        return true;
    case 0x21: return dos_function(r);
    case 0x2F:
        if (r.ax != 0x1000) return false;
        if (p.share) set_low(r.ax, 0xFF);
        return true;
    case 0x33:
        if (r.ax != 0 || !p.mouse_buttons) return false;
        r.ax = 0xFFFF;
        r.bx = p.mouse_buttons == 2 ? 0xFFFF : static_cast<std::uint16_t>(p.mouse_buttons);
        return true;
    case 0x67:
        if (p.ems_name.empty()) return false;
        if (high(r.ax) == 0x40) { set_high(r.ax, 0); return true; }
        if (high(r.ax) == 0x46) { r.ax = static_cast<std::uint16_t>(p.ems_version); return true; }
        return false;
    }
    return false;
}

std::uint8_t clock_register(int index) {
    std::tm local = wall_clock();
    switch (index) {
    case 0x00: return static_cast<std::uint8_t>(bcd(local.tm_sec));
    case 0x02: return static_cast<std::uint8_t>(bcd(local.tm_min));
    case 0x04: return static_cast<std::uint8_t>(bcd(local.tm_hour));
    case 0x06: return static_cast<std::uint8_t>(bcd(local.tm_wday + 1));
    case 0x07: return static_cast<std::uint8_t>(bcd(local.tm_mday));
    case 0x08: return static_cast<std::uint8_t>(bcd(local.tm_mon + 1));
    case 0x09: return static_cast<std::uint8_t>(bcd(local.tm_year % 100));
    }
    return g_cmos[index];  // alarm registers
}

}  // namespace

const Profile& profile() { return state(); }

void boot_from_text(std::string_view text, std::string_view file_name) {
    state() = parse_profile(text, file_name);
    lay_out(state());
}

void boot() {
    auto file = platform_setting("MORVANE_MACHINE");
    if (!file) return boot_from_text("", "");
    // A folder opens as a stream on the host and reads as nothing: refused
    // apart, since an empty file is a valid profile of host defaults.
    std::error_code ignored;
    std::ifstream in(*file, std::ios::binary);
    if (!in || std::filesystem::is_directory(*file, ignored))
        throw StartupError{*file + ":0: cannot read the machine profile"};
    std::ostringstream text;
    text << in.rdbuf();  // nothing to copy from an empty file is no failure
    boot_from_text(text.str(), *file);
}

bool int86(int n, Registers& r) {
    n &= 0xFF;
    Registers saved = r;
    if (hooks()[n] && hooks()[n](r)) return true;
    r = saved;
    if (service(n, r)) return true;
    r = saved;
    return false;
}

void hook_interrupt(int n, InterruptHandler handler) { hooks()[n & 0xFF] = std::move(handler); }

// Function 36h answers in 16-bit fields, as DOS does: the cluster grows
// (512-byte sectors, up to 64 a cluster) until the disk fits in 65535
// clusters, so a large host disk shows as at most about 2 GB and programs
// that multiply the fields still get a sane figure.
void disk_free(const std::string& host_folder, Registers& r) {
    auto space = host::disk_space(host_folder);
    if (!space) {
        r.ax = 0xFFFF;
        return;
    }
    constexpr unsigned long long kSector = 512, kMaxClusters = 65535;
    unsigned long long per_cluster = 1;
    while (per_cluster < 64 && space->total / (kSector * per_cluster) > kMaxClusters) per_cluster *= 2;
    auto clusters = [&](unsigned long long bytes) {
        return static_cast<std::uint16_t>(std::min(bytes / (kSector * per_cluster), kMaxClusters));
    };
    r.ax = static_cast<std::uint16_t>(per_cluster);
    r.bx = clusters(space->free);
    r.cx = kSector;
    r.dx = clusters(space->total);
    r.flags &= ~1;
}

std::uint8_t inp(std::uint16_t port) {
    if (port != 0x71) return 0;
    return g_cmos_index < 0x0A ? clock_register(g_cmos_index) : g_cmos[g_cmos_index];
}

void outp(std::uint16_t port, std::uint8_t value) {
    if (port == 0x70) g_cmos_index = value & 0x7F;
    if (port == 0x71 && g_cmos_index >= 0x0A) g_cmos[g_cmos_index] = value;
}

}  // namespace gesterr::pc
