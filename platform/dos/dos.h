// DOS personality over the host file system: drive letters mapped to host
// folders, DOS-form paths both ways, the DOS handle table and the last file
// error. Nothing here throws; failures set the last error to a DOS error
// (errors.h names them).
// drives.h, files.h and environment.h hold the run time's services.
#pragma once
#include <string>
#include <string_view>

#include "platform/dos/errors.h"

namespace gesterr::dos {

// The host path of a DOS path (absolute, or relative to the current drive and
// directory; both separators accepted; "." and ".." resolved, never above the
// drive's root). A name that does not exist as written is looked up without
// regard to letter case in its folder, then in its 8.3 form (DOS cuts longer
// names). "NUL" (any folder, any extension) is "/dev/null". Returns "" with
// *error set to the DOS error number when the path cannot be mapped: 15 for
// an unmapped drive, 3 when a folder on the way does not exist, when ".."
// climbs above the root, or when a name that is not found holds characters
// DOS forbids. The file itself need not exist. Names found on the host are
// reachable whatever their length or characters.
std::string host_path(std::string_view dos_path, int* error = nullptr);

// The existing host folder named by a DOS folder path: "" is the current
// directory of the current drive, "D:" the current directory of D:, "D:\"
// its root; a final separator is allowed. Returns "" with *error set (3, 15)
// when it is not an existing folder.
std::string host_folder(std::string_view dos_folder, int* error = nullptr);

// The DOS form of a host path, "C:\home\ana\app", with the host's letter case
// and bytes, through the drive whose folder holds it most closely. A relative
// host path is taken from the host's current directory (StartupError when
// that cannot be read, as in start_drives). "" when no drive holds it.
std::string dos_path(std::string_view host_path);

// The last file error (FERROR): every file operation sets it to 0 first.
int last_error();
void set_last_error(int code);

// Start-up: keeps the program's path (from /proc/self/exe, else argv0 made
// absolute) and the process environment, and lays out the drives, the
// handle table and the interrupt 21h services from the machine profile.
void boot(const char* argv0);

// Back to the booted state for a test, in the machine profile whose text is
// `profile` ("" for the host defaults): the virtual PC booted from it, every
// handle closed and the standard devices open again, then the drives, their
// labels and the handle count laid out from the profile as boot does (by
// default 40 handles and only C: mapped, to "/", current, with the host's
// current directory), last error 0, the drive table installed. The program's
// path and environment stay as captured. Throws StartupError for a bad
// profile, as pc::boot_from_text does.
void reset_for_test(std::string_view profile = "");

}  // namespace gesterr::dos
