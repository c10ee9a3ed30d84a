/*
 * Turns the text of a machine profile into a filled Profile, or stops with a StartupError that
 * names the file and the line. The parser starts from the host's defaults, splits a line into key
 * and tokens, looks the key up in one table and lets that entry's setter check and store the
 * values; [memory] and [cmos] lines are gathered as raw bytes instead. The value checkers throw
 * Bad, which knows no position; the parser adds it. Checks that span several lines, and defaults
 * that depend on other keys, wait until the last line is read.
 */
#include "platform/pc/profile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <tuple>

#include "platform/pc/facts.h"
#include "platform/host/clock.h"
#include "platform/host/files.h"
#include "platform/host/machine.h"
#include "platform/rt/config.h"
#include "platform/rt/cp437.h"

namespace gesterr::pc {
namespace {

// One value of a setting: a bare word (number, yes, VGA, 6.22) or a text
// that stood in double quotes (still UTF-8 here).
struct Token {
    // Keeps the quotes' meaning after they are stripped: 5 is a number and "5" a text, and the
    // checkers below refuse one where the other is expected.
    bool text = false;
    std::string s;
};

// A bad line: the parser adds the file and line.
struct Bad {
    std::string cause;
};

// Counted in characters of the input, not in bytes or in output columns: an escaped character
// counts once though it takes four columns or more.
constexpr std::size_t kShownCharacters = 32;

// Raw input as a message may show it: every control character (C0, DEL, C1)
// and every byte that is not part of a UTF-8 character as \xHH, so that a
// message never carries a command to the terminal; past `most` characters,
// cut and ended with "...", so that it stays one short line.
std::string shown(std::string_view s, std::size_t most = kShownCharacters) {
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < s.size();) {
        // The test comes before the character is decoded, so an input of exactly 32 characters is
        // shown whole and the 33rd brings the "...". With npos as `most` the cut never happens,
        // which is how file names are shown.
        if (characters++ == most) return out + "...";
        std::size_t start = i;
        char32_t cp = cp437::next_utf8(s, i);
        // The decoder's U+FFFD can mean a bad byte or a genuine U+FFFD in the input; only the
        // latter is spelled EF BF BD there, so comparing the source bytes tells them apart.
        bool bad = cp == 0xFFFD && s.substr(start, 3) != "\xEF\xBF\xBD";
        // Steps back to just after the first bad byte, so that only this byte is escaped and a
        // valid character right behind it is still read as one.
        if (bad) i = start + 1;
        if (bad || cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
            // Escapes the bytes as they stand in the input, not the code point: U+0085 comes out
            // as \xC2\x85.
            for (std::size_t k = start; k < i; ++k) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(s[k]));
                out += hex;
            }
        } else {
            out.append(s.substr(start, i - start));
        }
    }
    return out;
}

std::string quoted(std::string_view s) { return "\"" + shown(s) + "\""; }

// Reads an unsigned number, decimal or, with a closing h or H, hexadecimal: "26" and "1Ah" both
// give 26. A sign, a 0x prefix, or a letter digit without the h gives nullopt.
std::optional<long long> to_number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    bool hex = s.back() == 'h' || s.back() == 'H';
    if (hex) s.remove_suffix(1);
    // Tested again after the suffix is gone, since "h" alone leaves nothing. At most nine digits,
    // leading zeros included, keep n far inside long long: nine hexadecimal digits need 36 bits.
    if (s.empty() || s.size() > 9) return std::nullopt;
    long long n = 0;
    for (char c : s) {
        int digit;
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = c - '0';
        else if (hex && std::isxdigit(static_cast<unsigned char>(c)))
            digit = std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        else
            return std::nullopt;
        n = n * (hex ? 16 : 10) + digit;
    }
    return n;
}

// Both bounds are allowed values. Callers narrow the result to int, 16 bits or a char, and rely on
// the bounds they pass for the value to fit.
long long number_in(const Token& t, long long min, long long max) {
    auto n = t.text ? std::nullopt : to_number(t.s);
    if (!n) throw Bad{quoted(t.s) + " is not a number"};
    if (*n < min || *n > max)
        throw Bad{"value " + shown(t.s) + " out of range " + std::to_string(min) + " to " + std::to_string(max)};
    return *n;
}

std::string word(const Token& t) {
    if (t.text) throw Bad{"a word is expected, not a text in quotes"};
    return t.s;
}

// The comparison is exact, so "Yes" and "YES" are refused.
bool yes_no(const Token& t) {
    std::string w = word(t);
    if (w == "yes") return true;
    if (w == "no") return false;
    throw Bad{quoted(w) + " is not yes or no"};
}

// The length is measured after the conversion to code page 437, so the limit counts the bytes the
// virtual PC gets, not the UTF-8 bytes of the file.
std::string text(const Token& t, std::size_t max_length) {
    if (!t.text) throw Bad{"a text in double quotes is expected"};
    std::string s = cp437::from_host(t.s);
    if (s.size() > max_length)
        throw Bad{"text " + quoted(t.s) + " longer than " + std::to_string(max_length) + " characters"};
    return s;
}

// A volume label: DOS keeps out of it what it keeps out of file names, and
// the "." too, which only separates the 8.3 form's two parts.
std::string label(const Token& t) {
    std::string s = text(t, 11);
    // Unsigned, because a plain char may be signed and code page 437 bytes from 80h up would then
    // count as below 20h. The test against 20h must also come first: strchr finds the string's
    // closing NUL when it is asked for a 0.
    for (unsigned char c : s)
        if (c < 0x20 || std::strchr(".*?/\\|,;:+=[]<>", c))
            throw Bad{"label " + quoted(t.s) + " holds a character DOS keeps out of labels"};
    return s;
}

// Returns the position of the word in `names`, counted from 0 and compared with case. Callers turn
// the position into an enum value, a diskette type or an array index, so the order of a list is
// part of its meaning.
int choice(const Token& t, std::initializer_list<std::string_view> names) {
    std::string w = word(t);
    int i = 0;
    for (auto n : names) {
        if (w == n) return i;
        ++i;
    }
    throw Bad{quoted(w) + " is not one of the allowed values"};
}

// "6.22": major and minor as written, each in decimal.
std::pair<int, int> version(const Token& t) {
    std::string w = word(t);
    auto dot = w.find('.');
    auto major = dot == std::string::npos ? std::nullopt : to_number(w.substr(0, dot));
    auto minor = dot == std::string::npos ? std::nullopt : to_number(w.substr(dot + 1));
    // The character check refuses what to_number alone would take, such as the hexadecimal minor
    // in "6.10h". A second dot falls into the minor part, where to_number rejects it. The parts
    // are plain numbers, not a fraction: "6.2" gives minor 2, not 20.
    if (!major || !minor || w.find_first_not_of("0123456789.") != std::string::npos)
        throw Bad{quoted(w) + " is not a version such as 6.22"};
    if (*major > 99 || *minor > 99) throw Bad{"version " + shown(w) + " out of range 0.0 to 99.99"};
    return {int(*major), int(*minor)};
}

// "YYYY-MM-DD HH:MM:SS" as seconds of the wall clock since 1970-01-01
// 00:00:00, no time zone applied: the moment is shown as written.
long long moment(const Token& t) {
    if (!t.text) throw Bad{"a text in double quotes is expected"};
    int y, mo, d, h, mi, s;
    char tail;
    // Exactly six conversions means that nothing followed the seconds, since a further character
    // would fill `tail` and make seven. The length check also turns away shortened fields:
    // "1991-3-21 14:05:09" converts six times but has only 18 characters.
    if (std::sscanf(t.s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6 ||
        t.s.size() != 19)
        throw Bad{quoted(t.s) + " is not a moment such as \"1991-03-21 14:05:09\""};
    // The year is checked only after the conversion, but both tests must pass before the result is
    // used; a moment that from_utc gives no value for ends in the same message.
    std::optional<long long> when = host::from_utc({y, mo, d, h, mi, s, 0});
    if (y < 1980 || y > 2099 || !when)
        throw Bad{"moment " + quoted(t.s) + " out of range 1980-01-01 00:00:00 to 2099-12-31 23:59:59"};
    return *when;
}

// Returns the letter in upper case, so that drive.d and drive.D reach the same map entry and the
// parser sees the second one as a repeat.
char drive_letter(std::string_view s) {
    if (s.size() != 1 || !std::isalpha(static_cast<unsigned char>(s[0])))
        throw Bad{quoted(s) + " is not a drive letter"};
    return static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
}

// The context a key's setter gets: its values (as many as the entry takes;
// `value` is the first) and, for ".X" keys, the letter.
struct Setting {
    // References into the parser's token list for the current line: they last only as long as the
    // setter's call, so a setter must copy what it keeps.
    const std::vector<Token>& values;
    const Token& value;
    char letter;
};
using Setter = std::function<void(Profile&, const Setting&)>;

// One row of the key table: what the documentation shows of a key, together with the code that
// stores it. A null `set` marks a row that is there for its description only, and the key lookup
// passes over it.
struct Entry {
    ProfileKey key;
    Setter set;
    std::size_t values = 1;  // how many values follow the "="
};

// space.X: four 16-bit fields, as function 36h gives them.
DiskSpace disk_space(const std::vector<Token>& v) {
    DiskSpace d;
    d.bytes_per_sector = static_cast<std::uint16_t>(number_in(v[0], 1, 65535));
    d.sectors_per_cluster = static_cast<std::uint16_t>(number_in(v[1], 1, 65535));
    d.free_clusters = static_cast<std::uint16_t>(number_in(v[2], 0, 65535));
    d.total_clusters = static_cast<std::uint16_t>(number_in(v[3], 1, 65535));
    // Equality is allowed, which describes an empty drive. This can only be tested once both
    // figures are known to be in range.
    if (d.free_clusters > d.total_clusters)
        throw Bad{"free clusters " + shown(v[2].s) + " above the total " + shown(v[3].s)};
    return d;
}

constexpr const char* kDiskettes = "none, 360K, 1.2M, 720K, 1.44M, 2.88M";

// The position is stored as the CMOS type of the drive: none is 0, 360K is 1, 1.44M is 4, 2.88M is
// 5. A reordered list would fit the PC with other drives.
int diskette(const Token& t) { return choice(t, {"none", "360K", "1.2M", "720K", "1.44M", "2.88M"}); }

// `n` is the argument of MEMORY(n) and the key in the map, not an index into a sequence. The
// default bound suits all the keys but memory.1, which passes its own.
void set_memory_n(Profile& p, int n, const Token& t, long long max = 65535) { p.memory[n] = number_in(t, 0, max); }

// The single list of keys: a new one needs a row here, with a setter that checks its values and
// stores them. The table is built on the first call and lives until the program ends, so pointers
// and references into it stay valid. The int10.adapter row casts a list position to Adapter, so
// its words must keep the enum's order.
const std::vector<Entry>& entries() {
    // [memory] and [cmos] lines are read by the parser itself (their key is
    // an address); they stand here for the README.
    static const std::vector<Entry> table = {
        {{"memory", "SSSS:OOOO", "the laid-out machine", "bytes 0 to 255 and texts, within 1 MiB",
          "bytes laid from segment:offset (hexadecimal), after everything else, in the order of the file"},
         nullptr},
        {{"cmos", "NNh", "the laid-out machine", "bytes 0 to 255 and texts, within registers 0 to 7Fh",
          "CMOS bytes laid from a register; the checksum 2Eh-2Fh follows unless given"},
         nullptr},
        {{"services", "int10.adapter", "VGA", "MDA, CGA, EGA, VGA",
          "display adapter; sets the defaults of the other int10 keys, the video segment, the CRTC port and the equipment video bits"},
         [](Profile& p, const Setting& s) { p.adapter = Adapter(choice(s.value, {"MDA", "CGA", "EGA", "VGA"})); }},
        {{"services", "int10.dcc", "1Ah on VGA, else 00h", "0 to FFh",
          "AL after INT 10h AX=1A00h (1Ah: display combination supported)"},
         [](Profile& p, const Setting& s) { p.int10_dcc = int(number_in(s.value, 0, 255)); }},
        {{"services", "int10.display", "08h VGA, 04h EGA, 02h CGA, 01h MDA", "0 to FFh",
          "BL after INT 10h AX=1A00h when int10.dcc is 1Ah (BL kept otherwise): active display code"},
         [](Profile& p, const Setting& s) { p.int10_display = int(number_in(s.value, 0, 255)); }},
        {{"services", "int10.ega_bl", "03h on EGA and VGA, else 10h", "0 to FFh",
          "BL after INT 10h AX=1200h BX=0010h (10h: no EGA information)"},
         [](Profile& p, const Setting& s) { p.int10_ega_bl = int(number_in(s.value, 0, 255)); }},
        {{"services", "int10.mode", "7 on MDA, else 3", "0 to FFh", "video mode in the BIOS data area (0040:0049)"},
         [](Profile& p, const Setting& s) { p.video_mode = int(number_in(s.value, 0, 255)); }},
        {{"services", "int11.fpu", "yes", "yes, no", "math coprocessor (equipment bit 1, CMOS 14h bit 1)"},
         [](Profile& p, const Setting& s) { p.fpu = yes_no(s.value); }},
        {{"services", "int11.serial", "2", "0 to 4", "serial ports COM1 to COM4 (equipment bits 9-11, BDA 0040:0000)"},
         [](Profile& p, const Setting& s) { p.serial_ports = int(number_in(s.value, 0, 4)); }},
        {{"services", "int11.printers", "1", "0 to 3", "parallel ports LPT1 to LPT3 (equipment bits 14-15, BDA 0040:0008)"},
         [](Profile& p, const Setting& s) { p.printers = int(number_in(s.value, 0, 3)); }},
        {{"services", "int11.equipment", "made from the other keys", "0 to FFFFh",
          "equipment word (INT 11h, BDA 0040:0010), given whole; the silent int11 keys follow it"},
         [](Profile& p, const Setting& s) { p.equipment = int(number_in(s.value, 0, 0xFFFF)); }},
        {{"services", "int12.kb", "640", "16 to 640", "conventional memory in KB (INT 12h, BDA 0040:0013, CMOS 15h-16h)"},
         [](Profile& p, const Setting& s) { p.conventional_kb = int(number_in(s.value, 16, 640)); }},
        {{"services", "int13.a", "none", kDiskettes, "diskette drive A: (CMOS 10h high nibble, equipment bits 0 and 6-7)"},
         [](Profile& p, const Setting& s) { p.diskettes[0] = diskette(s.value); }},
        {{"services", "int13.b", "none", kDiskettes, "diskette drive B: (CMOS 10h low nibble)"},
         [](Profile& p, const Setting& s) { p.diskettes[1] = diskette(s.value); }},
        {{"services", "int15.kb", "host RAM above 1 MiB, at most 65535", "0 to 65535",
          "extended memory in KB (INT 15h AH=88h, CMOS 17h-18h and 30h-31h)"},
         [](Profile& p, const Setting& s) { p.extended_kb = int(number_in(s.value, 0, 65535)); }},
        {{"services", "int16.shift", "host keyboard LEDs, else 20h (Num Lock)", "0 to FFh",
          "keyboard shift-state byte (BDA 0040:0017: 80h Insert, 40h Caps, 20h Num, 10h Scroll)"},
         [](Profile& p, const Setting& s) { p.shift_flags = int(number_in(s.value, 0, 255)); }},
        {{"services", "int17.status1", "90h when LPT1 exists, else 30h", "0 to FFh", "AH after INT 17h AH=02h for LPT1"},
         [](Profile& p, const Setting& s) { p.printer_status[0] = int(number_in(s.value, 0, 255)); }},
        {{"services", "int17.status2", "90h when LPT2 exists, else 30h", "0 to FFh", "AH after INT 17h AH=02h for LPT2"},
         [](Profile& p, const Setting& s) { p.printer_status[1] = int(number_in(s.value, 0, 255)); }},
        {{"services", "int17.status3", "90h when LPT3 exists, else 30h", "0 to FFh", "AH after INT 17h AH=02h for LPT3"},
         [](Profile& p, const Setting& s) { p.printer_status[2] = int(number_in(s.value, 0, 255)); }},
        {{"services", "int21.version", "6.22", "0.0 to 99.99", "DOS version of INT 21h AH=30h (AL major, AH minor)"},
         [](Profile& p, const Setting& s) { std::tie(p.dos_major, p.dos_minor) = version(s.value); }},
        {{"services", "int2f.share", "yes", "yes, no", "SHARE installed (AL=FFh after INT 2Fh AX=1000h)"},
         [](Profile& p, const Setting& s) { p.share = yes_no(s.value); }},
        {{"services", "int33.mouse", "no", "no, yes, 2, 3",
          "mouse driver (INT 33h AX=0: AX=FFFFh, BX buttons); yes means two buttons"},
         [](Profile& p, const Setting& s) { p.mouse_buttons = std::array{0, 2, 2, 3}[choice(s.value, {"no", "yes", "2", "3"})]; }},
        {{"services", "int67.name", "\"\"", "text of up to 8 characters",
          "device name of the expanded-memory driver at INT 67h vector segment:000Ah; \"\" for none"},
         [](Profile& p, const Setting& s) { p.ems_name = text(s.value, 8); }},
        {{"services", "int67.version", "4.0", "3.2, 4.0", "EMS version (AL after INT 67h AH=46h, in BCD)"},
         [](Profile& p, const Setting& s) { p.ems_version = std::array{0x32, 0x40}[choice(s.value, {"3.2", "4.0"})]; }},
        {{"dos", "files", "40", "8 to 255", "entries of the DOS handle table"},
         [](Profile& p, const Setting& s) { p.files = int(number_in(s.value, 8, 255)); }},
        {{"dos", "current", "C", "a mapped drive letter", "current drive"},
         [](Profile& p, const Setting& s) { p.current = drive_letter(word(s.value)); }},
        {{"dos", "drive.X", "C: the host root, no other", "absolute host folder, or \"\" for none",
          "host folder behind drive X:"},
         [](Profile& p, const Setting& s) {
             if (!s.value.text) throw Bad{"a text in double quotes is expected"};
             // An empty text removes the mapping, even the default one of C:. Whether the current
             // drive is still mapped is checked after the last line, as a later line may map it or
             // choose another.
             if (s.value.s.empty()) {
                 p.drives.erase(s.letter);
                 return;
             }
             // A relative path would depend on the folder the program is started from, so it is
             // refused before the host is asked about it.
             if (s.value.s[0] != '/') throw Bad{quoted(s.value.s) + " is not an absolute host path"};
             if (!host::is_folder(s.value.s))
                 throw Bad{quoted(s.value.s) + " is not a folder"};
             p.drives[s.letter] = s.value.s;
         }},
        {{"dos", "label.X", "no label", "text of up to 11 characters, without . * ? / \\ | , ; : + = [ ] < >",
          "volume label of drive X:"},
         [](Profile& p, const Setting& s) { p.labels[s.letter] = label(s.value); }},
        {{"dos", "space.X", "the host folder's space, at most 65535 clusters of 32 KB",
          "bytes/sector 1 to 65535, sectors/cluster 1 to 65535 (65535: cannot be measured), free clusters 0 to the total, total clusters 1 to 65535",
          "INT 21h AH=36h (CX, AX, BX, DX) and DISKSPACE() (bytes/sector x sectors/cluster x free clusters) for drive X:"},
         [](Profile& p, const Setting& s) { p.spaces[s.letter] = disk_space(s.values); }, 4},
        {{"runtime", "netname", "the host's name", "text of up to 15 characters", "NETNAME(): the workstation's name"},
         [](Profile& p, const Setting& s) { p.netname = text(s.value, 15); }},
        {{"runtime", "memory.0", "250", "0 to 65535", "MEMORY(0): KB free for character values"},
         [](Profile& p, const Setting& s) { set_memory_n(p, 0, s.value); }},
        // A character value lives in one 64 KB segment: the largest block
        // for them is at most 64 KB, and programs rate fragmentation by it.
        {{"runtime", "memory.1", "60", "0 to 64", "MEMORY(1): KB of the largest block for character values"},
         [](Profile& p, const Setting& s) { set_memory_n(p, 1, s.value, 64); }},
        {{"runtime", "memory.2", "280", "0 to 65535", "MEMORY(2): KB free for RUN"},
         [](Profile& p, const Setting& s) { set_memory_n(p, 2, s.value); }},
        {{"runtime", "memory.101", "48", "0 to 65535", "MEMORY(101): KB of heap in use"},
         [](Profile& p, const Setting& s) { set_memory_n(p, 101, s.value); }},
        {{"runtime", "memory.104", "4096", "0 to 65535", "MEMORY(104): KB of free virtual memory"},
         [](Profile& p, const Setting& s) { set_memory_n(p, 104, s.value); }},
        {{"runtime", "memory.105", "0 without an expanded-memory manager, else 2048", "0 to 65535",
          "MEMORY(105): KB of unallocated expanded memory"},
         [](Profile& p, const Setting& s) { set_memory_n(p, 105, s.value); }},
        {{"runtime", "rows", "25", "12 to 60", "screen rows"},
         [](Profile& p, const Setting& s) { p.rows = int(number_in(s.value, 12, 60)); }},
        {{"runtime", "cols", "80", "40 to 132", "screen columns"},
         [](Profile& p, const Setting& s) { p.cols = int(number_in(s.value, 40, 132)); }},
        {{"runtime", "clock", "the host clock", "\"YYYY-MM-DD HH:MM:SS\", 1980 to 2099",
          "fixed moment that DATE(), TIME() and the CMOS clock give for the whole run"},
         [](Profile& p, const Setting& s) { p.clock = moment(s.value); }},
    };
    return table;
}

// The host's facts and the fixed defaults; keys the profile gives replace them.
Profile host_defaults() {
    // Starts with the member initializers of Profile; only what depends on the host or on the key
    // table is filled in here.
    Profile p;
    // Capped before the narrowing to int, at the same 65535 that int15.kb allows: a host with
    // gigabytes of memory reports 65535 KB.
    p.extended_kb = int(std::min<long long>(host::extended_kb(), 65535));
    // Without a reading from the host the field stays empty, and derive() later puts Num Lock
    // there unless the profile gives a value.
    if (auto leds = host::keyboard_toggles()) p.shift_flags = *leds;
    p.drives['C'] = "/";
    // Converted first and cut second, so that the 15 counts code page 437 characters, as it does
    // for the netname key, and the cut cannot split a UTF-8 sequence.
    p.netname = cp437::from_host(host::name()).substr(0, 15);
    for (const auto& e : entries()) {
        std::string_view name = e.key.name;
        // Takes the number n from the key's name and the default from its help text, so both must
        // begin with digits there: stol reads "0 without an expanded-memory manager, else 2048" as
        // 0, and a text without a leading number would make it throw. derive() settles memory.105
        // afterwards.
        if (name.starts_with("memory.")) p.memory[std::stoi(std::string(name.substr(7)))] = std::stol(e.key.fallback);
    }
    return p;
}

// Defaults that follow from other keys, for the keys the profile left out.
void derive(Profile& p, const std::set<std::string>& given) {
    // `given` holds key names as the table spells them, so the names asked for below must match
    // the table's exactly; a misspelt one would count as silent and overwrite the profile's value.
    auto silent = [&](const char* key) { return !given.contains(key); };
    bool ega_class = p.adapter == Adapter::EGA || p.adapter == Adapter::VGA;
    if (silent("int10.dcc")) p.int10_dcc = p.adapter == Adapter::VGA ? display::kCombinationSupported : 0x00;
    // Indexed by the Adapter value, so the four codes must stay in the enum's order: MDA, CGA,
    // EGA, VGA.
    if (silent("int10.display")) p.int10_display = std::array{display::kMda, display::kCga, display::kEgaColour, display::kVgaColour}[int(p.adapter)];
    if (silent("int10.ega_bl")) p.int10_ega_bl = ega_class ? 0x03 : display::kNoEgaInformation;
    if (silent("int10.mode")) p.video_mode = p.mono() ? 7 : 3;
    // Tests whether a value is present, not whether it is zero: an int16.shift of 0 in the profile
    // is kept.
    if (!p.shift_flags) p.shift_flags = 0x20;
    // Follows the expanded-memory driver's name: a profile that names one but gives no memory.105
    // gets 2048 KB, and one without a name gets 0.
    if (silent("memory.105")) p.memory[105] = p.ems_name.empty() ? 0 : 2048;
    // A whole equipment word also stands for the ports and the coprocessor,
    // so that the port table of the BIOS data area, the printer statuses
    // and CMOS 14h agree with what INT 11h reports.
    if (p.equipment) {
        // A key given on its own wins over the bit in the word. For a word of 4427h, bit 1 is set,
        // so there is a coprocessor; bits 9-11 hold 2 serial ports and bits 14-15 hold 1 printer.
        if (silent("int11.fpu")) p.fpu = (*p.equipment & 2) != 0;
        // Three bits can say up to 7, but the virtual PC has COM1 to COM4 at most, so 5 to 7
        // become 4.
        if (silent("int11.serial")) p.serial_ports = std::min(*p.equipment >> 9 & 7, 4);
        if (silent("int11.printers")) p.printers = *p.equipment >> 14 & 3;
    }
    // Has to come after the equipment word is taken apart, since that may change the number of
    // printers. With one printer the statuses are 90h, 30h, 30h, except where the profile gives
    // its own.
    for (int i = 0; i < 3; ++i)
        if (silent(("int17.status" + std::to_string(i + 1)).c_str()))
            p.printer_status[i] = i < p.printers ? 0x90 : 0x30;
}

// Returns the table row for a key of this section, or null for an unknown key. `letter` is written
// only when a drive letter is matched, so the caller sets it to 0 beforehand.
const Entry* find_entry(std::string_view section, std::string_view key, char& letter) {
    for (const auto& e : entries()) {
        std::string_view name = e.key.name;
        if (section != e.key.section || !e.set) continue;
        if (name == key) return &e;
        // The lengths must agree and all but the last character must match: "label.D" fits
        // "label.X", while "label.DD" is left as an unknown key.
        if (name.ends_with(".X") && key.size() == name.size() && key.starts_with(name.substr(0, name.size() - 1))) {
            // The form of the key is already right here, so "label.1" is reported as a bad drive
            // letter and not as an unknown key.
            letter = drive_letter(key.substr(key.size() - 1));
            return &e;
        }
    }
    return nullptr;
}

// Returns a view into the same buffer, empty for a line of blanks only. The carriage return counts
// as a blank, so files with CR LF line ends parse alike.
std::string_view trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The values after "=": words and texts, up to a "#" outside a text.
std::vector<Token> tokens(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
        if (i == s.size() || s[i] == '#') break;
        if (s[i] == '"') {
            // The next double quote ends the text. There is no escape: a backslash is an ordinary
            // character and a text cannot hold a double quote. A "#" inside the quotes belongs to
            // the text.
            auto end = s.find('"', i + 1);
            if (end == std::string_view::npos) throw Bad{"unterminated text"};
            out.push_back({true, std::string(s.substr(i + 1, end - i - 1))});
            // A NUL would cut the text short for code that reads it as a C string, as moment()
            // does with sscanf.
            if (out.back().s.find('\0') != std::string::npos)
                throw Bad{"text " + quoted(out.back().s) + " holds a NUL byte"};
            i = end + 1;
            // Keeps a text apart from whatever follows, so that "ab"cd is an error and not two
            // values; a comment may follow directly.
            if (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '#')
                throw Bad{"a blank is expected after a text"};
            continue;
        }
        // A word also ends at a "#" or a double quote without a blank before it: 25#rows gives the
        // word 25 and a comment.
        auto end = s.find_first_of(" \t\r#\"", i);
        if (end == std::string_view::npos) end = s.size();
        out.push_back({false, std::string(s.substr(i, end - i))});
        i = end;
    }
    return out;
}

// Bytes of [memory] and [cmos] lines: numbers 0 to 255 and texts.
std::string bytes_of(const std::vector<Token>& values) {
    if (values.empty()) throw Bad{"no bytes after ="};
    std::string out;
    // A number adds one byte and a text adds its code page 437 bytes, all joined without
    // separators: 41h "BC" 0 gives the four bytes 41h 42h 43h 00h.
    for (const auto& t : values) out += t.text ? cp437::from_host(t.s) : std::string(1, char(number_in(t, 0, 255)));
    return out;
}

// "SSSS:OOOO", both hexadecimal, as a physical address.
std::uint32_t address_of(std::string_view key) {
    auto colon = key.find(':');
    // Gives -1 for a part that is not one to four hexadecimal digits. This check goes before stol,
    // which would otherwise accept a sign, leading blanks or a 0x prefix, and with four digits it
    // cannot overflow.
    auto hex4 = [](std::string_view h) {
        if (h.empty() || h.size() > 4 || h.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
            return -1L;
        return std::stol(std::string(h), nullptr, 16);
    };
    long seg = colon == std::string_view::npos ? -1 : hex4(key.substr(0, colon));
    long off = colon == std::string_view::npos ? -1 : hex4(key.substr(colon + 1));
    if (seg < 0 || off < 0) throw Bad{quoted(key) + " is not an address such as F000:FFF5"};
    // F000:FFF5 becomes F0000h + FFF5h = FFFF5h. The sum is not wrapped at 1 MiB: FFFF:0010 gives
    // 100000h and is refused.
    std::uint32_t address = std::uint32_t(seg) * 16 + std::uint32_t(off);
    if (address >= (1u << 20)) throw Bad{"address " + shown(key) + " lies outside the 1 MiB memory"};
    return address;
}

}  // namespace

const std::vector<ProfileKey>& profile_keys() {
    // Copies the keys out of the table once, leaving the setters private to this module. The rows
    // for [memory] and [cmos] are included, in the table's order.
    static const std::vector<ProfileKey> keys = [] {
        std::vector<ProfileKey> out;
        for (const auto& e : entries()) out.push_back(e.key);
        return out;
    }();
    return keys;
}

int Profile::hard_disks() const {
    // Drives A: and B: may be mapped to folders too, but they stand for diskettes and are not
    // counted.
    return int(std::count_if(drives.begin(), drives.end(), [](const auto& d) { return d.first >= 'C'; }));
}

std::string read_profile_file(const std::string& file) {
    host::FileText read = host::read_small_file(file, kMaxProfileBytes);
    const std::string most = std::to_string(kMaxProfileBytes);
    std::string cause = "cannot read the machine profile";
    switch (read.outcome) {
    // The text is a member of a local, which a return does not move by itself; the explicit move
    // saves copying up to a megabyte.
    case host::FileText::kRead: return std::move(read.text);
    case host::FileText::kCannotOpen:
    case host::FileText::kFolder: break;
    case host::FileText::kNotRegular: cause = "the machine profile is not a regular file"; break;
    case host::FileText::kTooLarge:
        // A size of 0 means that the total is not known, and the message then names only the
        // limit.
        cause = read.size ? "the machine profile holds " + std::to_string(read.size) + " bytes, more than the " + most + " allowed"
                          : "the machine profile holds more than the " + most + " bytes allowed";
        break;
    case host::FileText::kReadError:
        cause = std::string("the machine profile cannot be read: ") + std::strerror(read.error);
        break;
    }
    throw StartupError{shown(file, std::string_view::npos) + ":0: " + cause};
}

Profile parse_profile(std::string_view text, std::string_view file_name) {
    Profile p = host_defaults();
    std::set<std::string> given;
    std::map<char, int> drive_lines;
    // Ordered by line, so that with several unmapped drives the first one in the file is reported.
    std::map<int, std::string> per_drive_lines;  // line -> label.X or space.X as given there
    int current_line = 0;
    std::string section;
    int line_no = 0;
    // Takes line_no by reference, so it reports the line being read; the checks after the loop set
    // line_no to the line they blame before they call it.
    auto fail = [&](const std::string& cause) {
        throw StartupError{shown(file_name, std::string_view::npos) + ":" + std::to_string(line_no) + ": " + cause};
    };
    std::map<std::string, int> first_line;
    // The "<=" lets a last line without a newline, and an empty text, pass through once. For the
    // last line `end` is the text's size, so `start` moves one past it and the loop ends.
    for (std::size_t start = 0; start <= text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(start, end - start));
        start = end + 1;
        ++line_no;
        try {
            if (line.empty() || line[0] == '#') continue;
            if (line[0] == '[') {
                auto close = line.find(']');
                if (close == std::string_view::npos) throw Bad{"unterminated section name"};
                auto rest = trim(line.substr(close + 1));
                if (!rest.empty() && rest[0] != '#') throw Bad{"text after the section name"};
                // Taken without trimming, so "[ dos ]" is an unknown section. A section may be
                // opened again later in the file, and its settings add up.
                section = std::string(line.substr(1, close - 1));
                static const std::set<std::string> sections = {"memory", "cmos", "services", "dos", "runtime"};
                if (!sections.contains(section)) throw Bad{"unknown section [" + shown(section) + "]"};
                continue;
            }
            auto eq = line.find('=');
            if (eq == std::string_view::npos) throw Bad{"expected key = value"};
            std::string key(trim(line.substr(0, eq)));
            // Split at the first "=", so further ones belong to the values, as in a host path that
            // holds one.
            auto values = tokens(line.substr(eq + 1));
            if (key.empty()) throw Bad{"expected key = value"};
            if (section.empty()) throw Bad{"setting outside a section"};
            // Lines of [memory] and [cmos] leave the loop before the check for repeated keys: the
            // same address may be given more than once, and the order of the lines is kept.
            if (section == "memory") {
                std::uint32_t address = address_of(key);
                std::string bytes = bytes_of(values);
                // Bytes may end exactly at the last address: one byte at FFFFFh passes, two do
                // not.
                if (address + bytes.size() > (1u << 20))
                    throw Bad{"bytes from " + key + " run past the 1 MiB memory"};
                p.memory_bytes.push_back({address, bytes});
                continue;
            }
            if (section == "cmos") {
                // The register is written like any number, so 10h and 16 name the same one.
                int index = int(number_in(Token{false, key}, 0, 127));
                std::string bytes = bytes_of(values);
                if (index + bytes.size() > 128) throw Bad{"bytes from CMOS " + key + " run past register 7Fh"};
                p.cmos_bytes.push_back({index, bytes});
                continue;
            }
            char letter = 0;
            const Entry* entry = find_entry(section, key, letter);
            if (!entry) throw Bad{"unknown key " + quoted(key) + " in [" + section + "]"};
            // Must come before the setter runs: values[0] below, and the setters that read further
            // values, rely on the count being right.
            if (values.size() != entry->values)
                throw Bad{(entry->values == 1 ? std::string("one value") : std::to_string(entry->values) + " values") +
                          " expected after " + key + " ="};
            // Spells the key with its letter in upper case, label.d as label.D, so that the two
            // spellings count as one key in the check for repeats.
            std::string id = letter ? std::string(entry->key.name, std::strlen(entry->key.name) - 1) + letter : key;
            if (auto [it, fresh] = first_line.emplace(id, line_no); !fresh)
                throw Bad{id + " given twice (first on line " + std::to_string(it->second) + ")"};
            entry->set(p, Setting{values, values[0], letter});
            // Notes the table's name, not the spelling with the letter, because derive() asks by
            // table name.
            given.insert(entry->key.name);
            // Also kept for a line that unmaps a drive, since that line may be the one to blame
            // when the current drive turns out to be missing.
            if (letter && key.starts_with("drive.")) drive_lines[letter] = line_no;
            if (letter && !key.starts_with("drive.")) per_drive_lines[line_no] = id;
            if (key == "current") current_line = line_no;
        } catch (const Bad& bad) {
            // The one place where a cause gets its file and line; the setters and checkers called
            // above need not know either.
            fail(bad.cause);
        }
    }
    if (!p.drives.contains(p.current)) {
        // Blames the "current" line if there is one. Without it the current drive is C:, which is
        // mapped from the start, so it can only be missing because a drive.C line took it away.
        line_no = current_line ? current_line : drive_lines[p.current];
        fail(std::string("current drive ") + p.current + ": is not mapped");
    }
    // Waits until all lines are read, because a label or space line may stand before the drive
    // line that maps its letter.
    for (const auto& [line, id] : per_drive_lines) {
        char letter = id.back();
        if (p.drives.contains(letter)) continue;
        line_no = line;
        fail(std::string("drive ") + letter + ": of " + id + " is not mapped");
    }
    // Last, so that the order of lines does not matter: int10.mode may stand before int10.adapter,
    // and the derived values see the final adapter, equipment word and driver name.
    derive(p, given);
    return p;
}

}  // namespace gesterr::pc
