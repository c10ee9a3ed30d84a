#include "platform/host/machine.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string_view>

namespace gesterr::host {

long long extended_kb() {
    long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    long long kb = static_cast<long long>(pages) * page_size / 1024 - 1024;
    return kb > 0 ? kb : 0;
}

// Linux shows each keyboard LED as /sys/class/leds/inputN::numlock and the
// like; a host without them (a container, another system) gives nullopt.
std::optional<std::uint8_t> keyboard_toggles() {
    DIR* dir = opendir("/sys/class/leds");
    if (!dir) return std::nullopt;
    struct Led {
        std::string_view suffix;
        std::uint8_t bit;
    };
    static constexpr Led leds[] = {{"::numlock", 0x20}, {"::capslock", 0x40}, {"::scrolllock", 0x10}};
    bool found = false;
    std::uint8_t toggles = 0;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        for (const auto& led : leds) {
            if (!name.ends_with(led.suffix)) continue;
            std::ifstream in("/sys/class/leds/" + std::string(name) + "/brightness");
            int brightness = 0;
            if (!(in >> brightness)) continue;
            found = true;
            if (brightness > 0) toggles |= led.bit;
        }
    }
    closedir(dir);
    if (!found) return std::nullopt;
    return toggles;
}

std::string name() {
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) return "";
    return buffer;
}

FileText read_small_file(const std::string& path, std::size_t limit) {
    FileText out;
    // O_NONBLOCK: opening a named pipe for reading does not wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        out.error = errno;
        return out;
    }
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st{};
    if (fstat(fd, &st) != 0) {
        out.error = errno;
        return out;
    }
    if (S_ISDIR(st.st_mode)) {
        out.outcome = FileText::kFolder;
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.outcome = FileText::kNotRegular;
        return out;
    }
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        out.outcome = FileText::kTooLarge;
        out.size = static_cast<unsigned long long>(st.st_size);
        return out;
    }
    // A file may tell a size of 0 and hold more (the kernel's own files), or
    // grow meanwhile: the read stops one byte past the limit either way.
    char buffer[65536];
    while (true) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.outcome = FileText::kReadError;
            out.error = errno;
            out.text.clear();
            return out;
        }
        if (n == 0) break;
        out.text.append(buffer, static_cast<std::size_t>(n));
        if (out.text.size() > limit) {
            out.outcome = FileText::kTooLarge;
            out.text.clear();
            return out;
        }
    }
    out.outcome = FileText::kRead;
    return out;
}

}  // namespace gesterr::host
