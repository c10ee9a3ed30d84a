// DEF_ERROR, the system's error handler, and the dialog request it builds.
// Private to the handler's module: the only way in is the error block that
// ERRORSYS installs. This header serves that module and its tests.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/value.h"
#include "report/report.h"

namespace gesterr {

// What the error dialog is asked to show: its title, 4 to 10 message lines
// (the last one the call to choose), and the two disable flags (true locks
// retry, resp. the default action).
struct DialogRequest {
    std::string title;
    std::vector<std::string> lines;
    std::array<bool, 2> disabled{};
};

// The request for error `e`, its texts looked up in the two tables.
DialogRequest dialog_request(const ErrorObject& e, const TextTable& dos_texts,
                             const TextTable& generic_texts);

// Handles one run-time error. Returns false (take the default action) for a
// flagged network open error that has a default and for choice 2, the number
// 0 for a zero divisor, true for choice 1 (retry). Choice 3 leaves with
// BREAK(e); choice 4, and free memory of 32 KB or less, end the program
// through RAPPORT_ERREUR. Keeps nothing between calls.
Value DEF_ERROR(const ErrorRef& e);

}  // namespace gesterr
