#include "platform/dos/dos.h"

#include <cerrno>
#include <csignal>

#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/dos/files.h"
#include "platform/pc/profile.h"

namespace gesterr::dos {
namespace {
int g_last_error = 0;
}

int error_from_errno(int err) {
    switch (err) {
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

int last_error() { return g_last_error; }
void set_last_error(int code) { g_last_error = code; }

void boot(const char* argv0) {
    // Past the host's file-size limit a write then fails with EFBIG, which
    // FWRITE treats as a full disk, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const pc::Profile& p = pc::profile();
    start_drives(p.drives, p.current);
    for (const auto& [letter, label] : p.labels) set_volume_label(letter, label);
    reset_handles();
    set_handle_count(p.files);
    set_last_error(0);
    capture_process(argv0);
    hook_drive_services();
}

void reset_for_test() {
    reset_drives();
    reset_handles();
    set_handle_count(40);
    set_last_error(0);
    hook_drive_services();
}

}  // namespace gesterr::dos
