#include "platform/db/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos.h"

namespace gesterr::db {

Fault os_fault(int err) { return Fault{Fault::os, dos::error_from_errno(err), ""}; }

File File::open(const std::string& host_path, Mode mode, Fault* fault) {
    *fault = {};
    File file;
    file.handle_ = dos::HeldHandle::take();
    if (!file.handle_) {
        *fault = Fault{Fault::os, 4, ""};  // too many open files
        return file;
    }
    int flags = mode == read_only ? O_RDONLY : mode == read_write ? O_RDWR : O_RDWR | O_CREAT;
    int fd = ::open(host_path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        *fault = os_fault(errno);
        return File();
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *fault = S_ISREG(st.st_mode) ? os_fault(errno) : Fault{Fault::os, 5, ""};
        ::close(fd);
        return File();
    }
    file.fd_ = fd;
    file.size_ = static_cast<std::uint64_t>(st.st_size);
    return file;
}

File::~File() {
    if (fd_ >= 0) ::close(fd_);
}

File::File(File&& other) noexcept
    : handle_(std::move(other.handle_)), fd_(other.fd_), size_(other.size_) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        handle_ = std::move(other.handle_);
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

Fault File::close() {
    int fd = fd_;
    fd_ = -1;
    handle_ = dos::HeldHandle();
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return os_fault(errno);
    return {};
}

Fault read_at(int fd, void* to, std::size_t n, std::uint64_t at) {
    auto* p = static_cast<char*>(to);
    while (n > 0) {
        ssize_t got = ::pread(fd, p, n, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return os_fault(errno);
        if (got == 0) return Fault{Fault::corrupt, 0, "file ends at " + std::to_string(at)};
        p += got;
        n -= static_cast<std::size_t>(got);
        at += static_cast<std::uint64_t>(got);
    }
    return {};
}

Fault write_at(int fd, const void* from, std::size_t n, std::uint64_t at) {
    const auto* p = static_cast<const char*>(from);
    while (n > 0) {
        ssize_t put = ::pwrite(fd, p, n, static_cast<off_t>(at));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return os_fault(put < 0 ? errno : ENOSPC);
        p += put;
        n -= static_cast<std::size_t>(put);
        at += static_cast<std::uint64_t>(put);
    }
    return {};
}

}  // namespace gesterr::db
