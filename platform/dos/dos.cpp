#include "platform/dos/dos.h"

// Placeholder until the DOS personality lands: the host path as given.
namespace gesterr::dos {
namespace {
int g_last_error = 0;
}
std::string host_path(std::string_view dos_path, int* error) {
    if (error) *error = 0;
    return std::string(dos_path);
}
std::string dos_path(std::string_view host_path) { return std::string(host_path); }
int error_from_errno(int) { return 31; }
int last_error() { return g_last_error; }
void set_last_error(int code) { g_last_error = code; }
}  // namespace gesterr::dos
