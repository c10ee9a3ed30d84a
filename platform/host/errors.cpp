#include "platform/host/errors.h"

#include <cerrno>

namespace gesterr::host {

int dos_error_of(int host_error) {
    switch (host_error) {
        case 0: return 0;
        case ENOENT: return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return 3;
        case EMFILE:
        case ENFILE: return 4;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ENOTEMPTY: return 5;
        case EBADF: return 6;
        case ENOMEM: return 8;
        case ENOEXEC: return 11;
        case EXDEV: return 17;
        case ESPIPE: return 25;
        // The system's DOS error table shows 39 as reserved, so a full disk
        // and an I/O failure are both a write fault.
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EIO: return 29;
        case EAGAIN:
        case ETXTBSY: return 32;
        case EBUSY: return 33;
        case EEXIST: return 80;
        case EINVAL: return 87;
        default: return 31;
    }
}

}  // namespace gesterr::host
