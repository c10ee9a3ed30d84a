#include "platform/db/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos.h"

namespace gesterr::db {

Fault os_fault(int err) { return Fault{Fault::os, dos::error_from_errno(err), ""}; }

int open_file(const std::string& host_path, bool read_only, std::uint64_t* size, Fault* fault) {
    *fault = {};
    int fd = ::open(host_path.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
        *fault = os_fault(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *fault = S_ISREG(st.st_mode) ? os_fault(errno) : Fault{Fault::os, 5, ""};
        ::close(fd);
        return -1;
    }
    *size = static_cast<std::uint64_t>(st.st_size);
    return fd;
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
