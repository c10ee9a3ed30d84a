#include "platform/dos/drives.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/names.h"
#include "platform/host/files.h"
#include "platform/pc/machine.h"
#include "platform/rt/config.h"
#include "platform/rt/cp437.h"

namespace gesterr::dos {
namespace {

struct Drive {
    std::string folder;  // host folder, no final "/" except for the root
    std::string cwd;     // host components below the folder, "/"-joined
    std::string label;
};

struct Drives {
    std::array<std::optional<Drive>, 26> drives;
    char current = 'C';
};

// The host's current folder, whatever its length. One that cannot be read
// (removed, or a folder above it closed) is refused: taking any other folder
// for it would open the wrong files.
std::string host_cwd() {
    std::string why;
    std::string cwd = host::current_folder(&why);
    if (cwd.empty()) throw StartupError{"cannot read the current folder: " + why};
    return cwd;
}

// The non-empty parts of `text` between any of the separators.
std::vector<std::string_view> components(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    for (std::size_t i = 0; i <= text.size();) {
        auto j = std::min(text.find_first_of(separators, i), text.size());
        if (j > i) parts.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// "/a/./b/../c/" -> "/a/c"; the root stays "/".
std::string normalise(std::string_view host) {
    std::vector<std::string_view> parts;
    for (auto part : components(host, "/")) {
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (part != ".") {
            parts.push_back(part);
        }
    }
    std::string out;
    for (auto part : parts) out.append("/").append(part);
    return out.empty() ? "/" : out;
}

// The host path below `folder` when it lies inside it ("" for the folder itself).
std::optional<std::string> inside(const std::string& folder, const std::string& host) {
    if (folder == "/") return host.substr(1);
    if (host == folder) return std::string();
    if (host.size() > folder.size() && host.compare(0, folder.size(), folder) == 0 &&
        host[folder.size()] == '/')
        return host.substr(folder.size() + 1);
    return std::nullopt;
}

// 0 to 25 for a drive letter in either case, -1 for anything else.
int index_of(char letter) {
    int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    return index >= 0 && index < 26 ? index : -1;
}

void lay_out(Drives& state, const std::map<char, std::string>& folders, char current) {
    const std::string cwd = host_cwd();
    state = Drives{};
    for (const auto& [letter, folder] : folders) {
        int index = index_of(letter);
        if (index < 0) continue;
        Drive d{normalise(folder), "", ""};
        d.cwd = inside(d.folder, cwd).value_or("");
        state.drives[index] = d;
    }
    int index = index_of(current);
    state.current = index >= 0 && state.drives[index] ? char('A' + index) : 'C';
}

Drives& state() {
    static Drives drives = [] {
        Drives d;
        lay_out(d, {{'C', "/"}}, 'C');
        return d;
    }();
    return drives;
}

Drive* drive(char letter) {
    int index = index_of(letter);
    if (index < 0 || !state().drives[index]) return nullptr;
    return &*state().drives[index];
}

std::string join(const Drive& d, const std::vector<std::string>& parts) {
    std::string out = d.folder == "/" ? "" : d.folder;
    for (const auto& part : parts) out.append("/").append(part);
    return out.empty() ? "/" : out;
}

// What one look-up of a name in a folder found.
struct Entry {
    std::string name;     // the host's name
    bool folder = false;  // known to be a folder (false: a file, or not known)
};

// The host's own name of `name` (code page 437) in `folder`: as written, or
// else the first, in byte order, of the entries equal to it letter case
// aside. `*checked` tells whether `folder` is known to be a folder; when it
// is not, and the name is not there as written, it is checked here, and
// *checked is false when `folder` is none.
std::optional<Entry> find_entry(const std::string& folder, std::string_view name, bool* checked) {
    std::string as_written = cp437::to_host(name);
    std::string path = folder + "/" + as_written;
    if (auto st = host::status(path)) return Entry{as_written, st->folder};
    if (!*checked && !(*checked = host::is_folder(folder))) return std::nullopt;
    if (host::exists_as_link(path)) return Entry{as_written, false};  // a dangling link
    std::optional<Entry> best;
    for (const host::FolderEntry& entry : host::list_folder(folder)) {
        const std::string& host_name = entry.name;
        if (host_name == "." || host_name == "..") continue;
        if (same_name(cp437::from_host(host_name), name) && (!best || host_name < best->name))
            best = Entry{host_name, entry.folder};
    }
    return best;
}

struct Resolved {
    Drive* drive = nullptr;
    std::vector<std::string> parts;
    bool null_device = false;
    int error = 0;
};

Resolved failed(int error) {
    Resolved r;
    r.error = error;
    return r;
}

// Walks a DOS path from the drive's root or current directory. Every folder
// on the way must exist; the last name need not. A name that is not found
// is looked up again in its 8.3 form, as DOS cuts long names. A path whose
// names are all there as written, the usual case, costs one host call; one
// whose folders are, two and a look-up of the last name; the walk otherwise
// asks the host once per name, and checks a folder only when the look-up in
// it has not shown that it is one.
Resolved resolve(std::string_view path) {
    Resolved r;
    char letter = state().current;
    if (path.size() >= 2 && path[1] == ':') {
        letter = path[0];
        path.remove_prefix(2);
    }
    r.drive = drive(letter);
    if (!r.drive) return failed(kInvalidDrive);
    bool from_root = !path.empty() && (path[0] == '\\' || path[0] == '/');
    std::vector<std::string> start;
    if (!from_root)
        for (auto part : components(r.drive->cwd, "/")) start.emplace_back(part);
    auto names = components(path, "\\/");

    // Every name as written, when none is "..", nor the null device at the end.
    bool plain = names.empty() || !is_null_device(names.back());
    r.parts = start;
    for (auto name : names) {
        plain = plain && name != "..";
        if (name != ".") r.parts.push_back(cp437::to_host(name));
    }
    if (plain && !names.empty() && host::status(join(*r.drive, r.parts))) return r;

    bool checked = false;  // join(*r.drive, r.parts) known to be a folder
    bool root_checked = false;
    std::size_t first = 0;  // the first name the walk looks up
    // The usual miss, a file not there yet or not in this letter case: its
    // folder is there as written, which one more host call shows, and only
    // the last name is looked up.
    if (plain && names.size() > 1 && names.back() != ".") {
        r.parts.pop_back();
        checked = root_checked = host::is_folder(join(*r.drive, r.parts));
        if (checked) first = names.size() - 1;
    }
    if (!checked) r.parts = std::move(start);
    for (std::size_t k = first; k < names.size(); ++k) {
        auto name = names[k];
        bool last = k + 1 == names.size();
        if (name == ".") continue;
        if (name == "..") {
            // The parent of a known folder is one; of an unknown one, unknown.
            if (r.parts.empty()) return failed(kPathNotFound);
            r.parts.pop_back();
            continue;
        }
        std::string folder = join(*r.drive, r.parts);
        if (last && is_null_device(name)) {
            if (!checked && !host::is_folder(folder)) return failed(kPathNotFound);
            r.null_device = true;
            return r;
        }
        auto found = find_entry(folder, name, &checked);
        if (!found && !checked) return failed(kPathNotFound);
        root_checked = true;  // a look-up in a folder below the root went through it
        if (!found && !valid_name(name)) return failed(kPathNotFound);
        if (!found && short_name(name) != name) found = find_entry(folder, short_name(name), &checked);
        if (!found && !last) return failed(kPathNotFound);
        r.parts.push_back(found ? found->name : cp437::to_host(short_name(name)));
        checked = found && found->folder;
    }
    if (!root_checked && !host::is_folder(join(*r.drive, {}))) return failed(kPathNotFound);
    return r;
}

}  // namespace

bool map_drive(char letter, std::string host_folder) {
    int index = index_of(letter);
    if (index < 0) return false;
    state().drives[index] = Drive{normalise(host_folder), "", ""};
    return true;
}

bool unmap_drive(char letter) {
    if (!drive(letter) || 'A' + index_of(letter) == state().current) return false;
    state().drives[index_of(letter)].reset();
    return true;
}

std::string drive_folder(char letter) {
    Drive* d = drive(letter);
    return d ? d->folder : "";
}

bool drive_mapped(char letter) { return drive(letter) != nullptr; }

char drive_letter(int number) {
    if (number == 0) return state().current;
    if (number < 1 || number > 26) return 0;
    return static_cast<char>('A' + number - 1);
}

char current_drive() { return state().current; }

bool set_current_drive(char letter) {
    if (!drive(letter)) return false;
    state().current = static_cast<char>('A' + index_of(letter));
    return true;
}

std::string current_directory(char letter) {
    Drive* d = drive(letter);
    if (!d) return "";
    std::string out = d->cwd;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

int change_directory(std::string_view dos_path) {
    Resolved r = resolve(dos_path);
    if (r.error) return r.error;
    if (r.null_device || !host::is_folder(join(*r.drive, r.parts))) return kPathNotFound;
    std::string cwd;
    for (const auto& part : r.parts) cwd.append(cwd.empty() ? "" : "/").append(part);
    r.drive->cwd = cwd;
    return 0;
}

void set_volume_label(char letter, std::string label) {
    if (Drive* d = drive(letter)) d->label = label.substr(0, 11);
}

std::string volume_label(char letter) {
    Drive* d = drive(letter);
    return d ? d->label : "";
}

// Asked of function 36h, as the run time asks DOS, so that both give the
// same bytes for the same drive.
double DISKSPACE(int drive_number) {
    if (drive_number < 0 || drive_number > 26) return 0;
    pc::Registers r;
    r.ax = 0x3600;
    r.dx = static_cast<std::uint16_t>(drive_number);
    pc::int86(pc::vec::kDos, r);
    return r.ax == 0xFFFF ? 0 : double(r.cx) * r.ax * r.bx;
}

std::string CURDIR(std::string_view drive_name) {
    char letter = drive_name.empty() ? state().current : drive_name[0];
    return cp437::from_host(current_directory(letter));
}

void start_drives(const std::map<char, std::string>& folders, char current) {
    lay_out(state(), folders, current);
}

std::string host_path(std::string_view dos_path, int* error) {
    Resolved r = dos_path.empty() ? failed(kPathNotFound) : resolve(dos_path);
    if (error) *error = r.error;
    if (r.error) return "";
    return r.null_device ? "/dev/null" : join(*r.drive, r.parts);
}

std::string host_folder(std::string_view dos_folder, int* error) {
    Resolved r = resolve(dos_folder);
    if (!r.error && (r.null_device || !host::is_folder(join(*r.drive, r.parts)))) r.error = kPathNotFound;
    if (error) *error = r.error;
    return r.error ? "" : join(*r.drive, r.parts);
}

std::string dos_path(std::string_view host) {
    std::string absolute = normalise(!host.empty() && host[0] == '/'
                                         ? std::string(host)
                                         : host_cwd() + "/" + std::string(host));
    // The drive whose folder holds the path most closely; the current drive
    // first among drives mapped to the same folder.
    std::optional<char> best;
    std::string below;
    auto consider = [&](char letter) {
        Drive* d = drive(letter);
        if (!d) return;
        auto rest = inside(d->folder, absolute);
        if (rest && (!best || d->folder.size() > drive(*best)->folder.size())) {
            best = letter;
            below = *rest;
        }
    };
    consider(state().current);
    for (char letter = 'A'; letter <= 'Z'; ++letter) consider(letter);
    if (!best) return "";
    std::replace(below.begin(), below.end(), '/', '\\');
    return std::string(1, *best) + ":\\" + below;
}

}  // namespace gesterr::dos
