// FILE and DIRECTORY: searches of a folder with DOS patterns.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/files.h"
#include "platform/dos/names.h"
#include "platform/host/clock.h"
#include "platform/host/files.h"
#include "platform/rt/cp437.h"
#include "platform/rt/text.h"

namespace gesterr {
namespace {

// The name stays in host bytes, for sorting and for the leading-dot test; DIRECTORY converts it to
// code page 437 only on output.
struct Found {
    std::string host_name;
    host::Status st;
};

// The entries of `folder` whose names match `pattern`, sorted by name;
// folders only when asked for, names starting with "." only as hidden ones.
std::vector<Found> search(const std::string& folder, std::string_view pattern, bool folders,
                          bool hidden, bool at_root) {
    std::vector<Found> found;
    for (const host::FolderEntry& entry : host::list_folder(folder)) {
        const std::string& name = entry.name;
        bool dots = name == "." || name == "..";
        // "." and ".." appear only when folders are wanted below a drive's root, and need no
        // hidden flag; another name with a leading dot needs it.
        if (dots ? (at_root || !folders) : (name[0] == '.' && !hidden)) continue;
        if (!dos::matches(pattern, cp437::from_host(name))) continue;
        // No status means the entry vanished after the listing or is a dangling link, so it is
        // skipped; so is anything neither folder nor regular file, such as a socket.
        std::optional<host::Status> st = host::status(folder + "/" + name);
        if (!st || (st->folder ? !folders : !st->regular)) continue;
        found.push_back(Found{name, *st});
    }
    // Byte order of host names puts "B.TXT" before "a.txt".
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.host_name < b.host_name; });
    return found;
}

// One row in DIRECTORY's column order: name, size, date, time, attributes. Date and time come from
// the same local conversion, so they agree.
Value entry(std::string name, double size, long long when, std::string attributes) {
    const host::CivilTime t = host::local_time(when);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return Value::array({Value(std::move(name)), Value(size), Value(make_date(t.year, t.month, t.day)),
                         Value(std::string(clock)), Value(std::move(attributes))});
}

// Letters always come in the order R, H, then D or A: a read-only folder ".x" gives "RHD", a plain
// file "A".
std::string attributes_of(const Found& f) {
    std::string out;
    if (f.st.read_only) out += 'R';
    if (f.host_name[0] == '.' && f.host_name != "." && f.host_name != "..") out += 'H';
    out += f.st.folder ? 'D' : 'A';
    return out;
}

// Compares resolved folders rather than text, so an empty folder part counts as the root when the
// current directory is the root.
bool drive_root(std::string_view folder_part, const std::string& host) {
    char letter = folder_part.size() >= 2 && folder_part[1] == ':' ? folder_part[0] : dos::current_drive();
    return host == dos::drive_folder(letter);
}

// Only the drive letter of the path matters. An unmapped drive has an empty label too, so both
// cases answer NIL.
Value volume_label(std::string_view path) {
    char letter = path.size() >= 2 && path[1] == ':' ? path[0] : dos::current_drive();
    std::string label = dos::volume_label(letter);
    std::optional<host::Status> st = label.empty() ? std::nullopt : host::status(dos::drive_folder(letter));
    if (!st) return Value();
    return Value::array({entry(dos::label_name(label), 0, st->modified, "V")});
}

}  // namespace

bool FILE(std::string_view path) {
    auto [folder_part, name] = dos::split_path(path);
    int error = 0;
    if (dos::has_wildcards(name)) {
        std::string folder = dos::host_folder(folder_part, &error);
        // With folders off, "." and ".." are dropped anyway, so the root flag has no effect here.
        return !error && !search(folder, name, false, false, true).empty();
    }
    std::string host = dos::host_path(path, &error);
    // A leading dot means hidden, which the wildcard branch also leaves out.
    if (error || host[host.rfind('/') + 1] == '.') return false;
    std::optional<host::Status> st = host::status(host);
    // "NUL" maps to /dev/null, which is not a folder, so it counts as found.
    return st && !st->folder;
}

Value DIRECTORY(std::string_view path, std::string_view attributes) {
    auto wants = [&](char a) {
        return std::any_of(attributes.begin(), attributes.end(),
                           [a](char c) { return std::toupper(static_cast<unsigned char>(c)) == a; });
    };
    // V overrides every other attribute letter.
    if (wants('V')) return volume_label(path);
    auto [folder_part, name] = dos::split_path(path);
    int error = 0;
    std::string folder = dos::host_folder(folder_part, &error);
    if (error) return Value();
    auto found = search(folder, name.empty() ? "*.*" : name, wants('D'), wants('H'),
                        drive_root(folder_part, folder));
    // No match gives NIL, like a bad folder, never an empty array.
    if (found.empty()) return Value();
    Array list;
    for (const auto& f : found)
        list.push_back(entry(cp437::from_host(f.host_name),
                             f.st.folder ? 0.0 : static_cast<double>(f.st.size), f.st.modified,
                             attributes_of(f)));
    return Value::array(std::move(list));
}

}  // namespace gesterr
