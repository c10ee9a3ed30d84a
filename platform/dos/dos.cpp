/*
 * Brings the DOS layer to its starting state from the machine profile, through one sequence shared
 * by program start and test reset; only program start also captures the process.
 */
#include "platform/dos/dos.h"

#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/dos/files.h"
#include "platform/host/signals.h"
#include "platform/pc/machine.h"
#include "platform/pc/profile.h"

namespace gesterr::dos {
namespace {

int g_last_error = 0;

// The drives, the handle table and the drive table of the profile in force.
void lay_out(const pc::Profile& p) {
    start_drives(p.drives, p.current);
    // Labels must follow start_drives, which discards the old drives with their labels; a label
    // for an unmapped letter is ignored.
    for (const auto& [letter, label] : p.labels) set_volume_label(letter, label);
    reset_handles();
    set_handle_count(p.files);
    set_last_error(0);
    hook_drive_services();
}

}  // namespace

int last_error() { return g_last_error; }
void set_last_error(int code) { g_last_error = code; }

void boot(const char* argv0) {
    host::survive_file_size_limit();
    lay_out(pc::profile());
    capture_process(argv0);
}

void reset_for_test(std::string_view profile) {
    pc::boot_from_text(profile, "test");
    lay_out(pc::profile());
}

}  // namespace gesterr::dos
