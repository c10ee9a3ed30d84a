#include "platform/dos/dos.h"

#include <csignal>

#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/dos/files.h"
#include "platform/pc/profile.h"

namespace gesterr::dos {
namespace {
int g_last_error = 0;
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
