// DOS personality over the host file system: drive letters mapped to host
// folders, DOS-form paths both ways, the DOS handle table and the last file
// error. Nothing here throws; failures set the last error to a DOS number.
#pragma once
#include <string>
#include <string_view>

namespace gesterr::dos {

// The host path of a DOS path (absolute, or relative to the current drive and
// directory; both separators accepted). A name that does not exist as written
// is looked up without regard to letter case in its folder. Returns "" with
// *error set to the DOS error number (3 path not found, 15 invalid drive...)
// when the path cannot be mapped. The file itself need not exist.
std::string host_path(std::string_view dos_path, int* error = nullptr);

// The DOS form of a host path: "C:\home\ana\app", with the host's letter case.
std::string dos_path(std::string_view host_path);

// The DOS error number for a host errno (ENOENT 2, EACCES 5, ENOSPC 29...).
int error_from_errno(int err);

// The last file error (FERROR): every file operation sets it to 0 first.
int last_error();
void set_last_error(int code);

}  // namespace gesterr::dos
