#include "platform/dos/dos.h"

#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/dos/files.h"
#include "platform/host/errors.h"
#include "platform/host/signals.h"
#include "platform/pc/profile.h"

namespace gesterr::dos {
namespace {
int g_last_error = 0;
}

int error_from_errno(int err) { return host::dos_error_of(err); }

int last_error() { return g_last_error; }
void set_last_error(int code) { g_last_error = code; }

void boot(const char* argv0) {
    host::survive_file_size_limit();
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
