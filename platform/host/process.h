// The process as the host started it: its executable and its environment.
// Nothing here throws.
#pragma once
#include <string>
#include <vector>

namespace gesterr::host {

// The executable's host path: the kernel's link when there is one, else
// `argv0` made absolute (a bare name is not searched for: "" then).
std::string executable(const char* argv0);

// The environment's "NAME=value" strings, in the host's order and bytes.
std::vector<std::string> environment();

}  // namespace gesterr::host
