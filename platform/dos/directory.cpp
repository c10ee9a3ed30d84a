// FILE and DIRECTORY: searches of a folder with DOS patterns.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/files.h"
#include "platform/dos/names.h"
#include "platform/rt/cp437.h"
#include "platform/rt/text.h"

namespace gesterr {
namespace {

struct Found {
    std::string host_name;
    struct stat st;
};

// The entries of `folder` whose names match `pattern`, sorted by name;
// folders only when asked for, names starting with "." only as hidden ones.
std::vector<Found> search(const std::string& folder, std::string_view pattern, bool folders,
                          bool hidden, bool at_root) {
    std::vector<Found> found;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return found;
    while (dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        bool dots = name == "." || name == "..";
        if (dots ? (at_root || !folders) : (name[0] == '.' && !hidden)) continue;
        if (!dos::matches(pattern, cp437::from_host(name))) continue;
        Found f{name, {}};
        if (stat((folder + "/" + name).c_str(), &f.st) != 0) continue;
        if (S_ISDIR(f.st.st_mode) ? !folders : !S_ISREG(f.st.st_mode)) continue;
        found.push_back(f);
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.host_name < b.host_name; });
    return found;
}

Value entry(std::string name, double size, time_t when, std::string attributes) {
    struct tm t{};
    localtime_r(&when, &t);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return Value::array({Value(std::move(name)), Value(size),
                         Value(make_date(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday)),
                         Value(std::string(clock)), Value(std::move(attributes))});
}

std::string attributes_of(const Found& f) {
    std::string out;
    if ((f.st.st_mode & S_IWUSR) == 0) out += 'R';
    if (f.host_name[0] == '.' && f.host_name != "." && f.host_name != "..") out += 'H';
    out += S_ISDIR(f.st.st_mode) ? 'D' : 'A';
    return out;
}

bool drive_root(std::string_view folder_part, const std::string& host) {
    char letter = folder_part.size() >= 2 && folder_part[1] == ':' ? folder_part[0] : dos::current_drive();
    return host == dos::drive_folder(letter);
}

Value volume_label(std::string_view path) {
    char letter = path.size() >= 2 && path[1] == ':' ? path[0] : dos::current_drive();
    std::string label = dos::volume_label(letter);
    struct stat st{};
    if (label.empty() || stat(dos::drive_folder(letter).c_str(), &st) != 0) return Value();
    return Value::array({entry(dos::label_name(label), 0, st.st_mtime, "V")});
}

}  // namespace

bool FILE(std::string_view path) {
    auto [folder_part, name] = dos::split_path(path);
    int error = 0;
    if (dos::has_wildcards(name)) {
        std::string folder = dos::host_folder(folder_part, &error);
        return !error && !search(folder, name, false, false, true).empty();
    }
    std::string host = dos::host_path(path, &error);
    if (error || host[host.rfind('/') + 1] == '.') return false;
    struct stat st;
    return stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

Value DIRECTORY(std::string_view path, std::string_view attributes) {
    auto wants = [&](char a) {
        return std::any_of(attributes.begin(), attributes.end(),
                           [a](char c) { return std::toupper(static_cast<unsigned char>(c)) == a; });
    };
    if (wants('V')) return volume_label(path);
    auto [folder_part, name] = dos::split_path(path);
    int error = 0;
    std::string folder = dos::host_folder(folder_part, &error);
    if (error) return Value();
    auto found = search(folder, name.empty() ? "*.*" : name, wants('D'), wants('H'),
                        drive_root(folder_part, folder));
    if (found.empty()) return Value();
    Array list;
    for (const auto& f : found)
        list.push_back(entry(cp437::from_host(f.host_name),
                             S_ISDIR(f.st.st_mode) ? 0.0 : static_cast<double>(f.st.st_size),
                             f.st.st_mtime, attributes_of(f)));
    return Value::array(std::move(list));
}

}  // namespace gesterr
