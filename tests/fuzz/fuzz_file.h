// The scratch files that a fuzz target writes each input to before handing
// it to the code under test, which opens files by path, and the framing of
// one input that holds several files.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gesterr::fuzz {

// A file of its own for this process in the temporary folder, removed when
// the process ends.
class ScratchFile {
public:
    explicit ScratchFile(const char* kind)
        : path_("/tmp/gesterr_fuzz_" + std::to_string(::getpid()) + "." + kind) {}
    ~ScratchFile() { ::unlink(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Several files in one input: each but the last preceded by its length, four
// bytes little-endian (cut to what the input still holds); the last takes
// the rest.
inline std::vector<std::string_view> unframe(const std::uint8_t* data, std::size_t size, std::size_t files) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i + 1 < files; ++i) {
        std::size_t length = 0;
        for (std::size_t b = 0; b < 4 && b < rest.size(); ++b)
            length |= static_cast<std::size_t>(static_cast<unsigned char>(rest[b])) << (8 * b);
        rest.remove_prefix(std::min<std::size_t>(4, rest.size()));
        length = std::min(length, rest.size());
        out.push_back(rest.substr(0, length));
        rest.remove_prefix(length);
    }
    out.push_back(rest);
    return out;
}
inline std::string frame(const std::vector<std::string>& files) {
    std::string out;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i + 1 < files.size())
            for (int b = 0; b < 4; ++b) out += static_cast<char>(files[i].size() >> (8 * b));
        out += files[i];
    }
    return out;
}

// Replaces the file's content with the input; false when the host refuses.
inline bool write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = size == 0 || ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    return ok;
}

}  // namespace gesterr::fuzz
