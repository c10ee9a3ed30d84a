// The DOS error that a host error number (errno) stands for: the one
// vocabulary of failure that the host room hands up. Nothing here throws.
#pragma once

#include "platform/dos/errors.h"

namespace gesterr::host {

// 0 for 0; 31 (general failure) for an error with no DOS counterpart.
int dos_error_of(int host_error);

}  // namespace gesterr::host
