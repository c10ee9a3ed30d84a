#include "platform/db/fileio.h"

#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos.h"

namespace gesterr::db {

Fault os_fault(int err) { return Fault{Fault::os, dos::error_from_errno(err), ""}; }

bool read_at(int fd, void* to, std::size_t n, std::uint64_t at) {
    auto* p = static_cast<char*>(to);
    while (n > 0) {
        ssize_t got = ::pread(fd, p, n, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
        at += static_cast<std::uint64_t>(got);
    }
    return true;
}

Fault write_at(int fd, const void* from, std::size_t n, std::uint64_t at) {
    const auto* p = static_cast<const char*>(from);
    while (n > 0) {
        ssize_t put = ::pwrite(fd, p, n, static_cast<off_t>(at));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return os_fault(errno);
        p += put;
        n -= static_cast<std::size_t>(put);
        at += static_cast<std::uint64_t>(put);
    }
    return {};
}

}  // namespace gesterr::db
