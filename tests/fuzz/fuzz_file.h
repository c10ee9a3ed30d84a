// The scratch file that a fuzz target writes each input to before handing
// it to the code under test, which opens files by path.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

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

// Replaces the file's content with the input; false when the host refuses.
inline bool write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = size == 0 || ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    return ok;
}

}  // namespace gesterr::fuzz
