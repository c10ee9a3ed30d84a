#include "handler/tables.h"

// Filled in by the error handling core.
namespace gesterr {
std::string dos_error_text(double) { return ""; }
std::string generic_error_text(double) { return ""; }
}  // namespace gesterr
