// The DOS extended error codes that the DOS personality sets (FERROR, the
// OSCODE of an error object) and that the layers above it test, by name, and
// the one mapping of host errors onto them. The handler's text of each code
// is at the code's position in its DOS error table.
#pragma once

namespace gesterr::dos {

inline constexpr int kNoError = 0;
inline constexpr int kInvalidFunction = 1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kBadFormat = 11;
inline constexpr int kInvalidAccessCode = 12;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kSeekError = 25;
inline constexpr int kWriteFault = 29;
inline constexpr int kReadFault = 30;
inline constexpr int kGeneralFailure = 31;
inline constexpr int kSharingViolation = 32;
inline constexpr int kLockViolation = 33;
inline constexpr int kFileExists = 80;
inline constexpr int kInvalidParameter = 87;

// The DOS error for a host errno: kNoError for 0; ENOENT kFileNotFound;
// ENOTDIR, ENAMETOOLONG and ELOOP kPathNotFound; EMFILE/ENFILE
// kTooManyOpenFiles; EACCES/EPERM/EROFS/EISDIR and ENOTEMPTY kAccessDenied;
// EBADF kInvalidHandle; ENOMEM kNotEnoughMemory; ENOEXEC kBadFormat; EXDEV
// kNotSameDevice; ESPIPE kSeekError; ENOSPC/EDQUOT/EFBIG and EIO kWriteFault;
// EAGAIN/ETXTBSY kSharingViolation; EBUSY kLockViolation; EEXIST kFileExists;
// EINVAL kInvalidParameter; kGeneralFailure for the rest.
int error_from_errno(int err);

}  // namespace gesterr::dos
