#include "platform/host/errors.h"

#include <cerrno>

namespace gesterr::host {

using namespace dos;

int dos_error_of(int host_error) {
    switch (host_error) {
        case 0: return kNoError;
        case ENOENT: return kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return kPathNotFound;
        case EMFILE:
        case ENFILE: return kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ENOTEMPTY: return kAccessDenied;
        case EBADF: return kInvalidHandle;
        case ENOMEM: return kNotEnoughMemory;
        case ENOEXEC: return kBadFormat;
        case EXDEV: return kNotSameDevice;
        case ESPIPE: return kSeekError;
        // The system's DOS error table shows 39 as reserved, so a full disk
        // and an I/O failure are both a write fault.
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EIO: return kWriteFault;
        case EAGAIN:
        case ETXTBSY: return kSharingViolation;
        case EBUSY: return kLockViolation;
        case EEXIST: return kFileExists;
        case EINVAL: return kInvalidParameter;
        default: return kGeneralFailure;
    }
}

}  // namespace gesterr::host
