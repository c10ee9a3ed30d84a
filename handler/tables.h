// The handler's two fixed tables of French texts: DOS error texts by OSCODE
// (1 to 88) and generic error texts by GENCODE (1 to 40). A code outside a
// table gives the empty text; a lookup never fails.
#pragma once
#include <string>

namespace gesterr {

std::string dos_error_text(double oscode);
std::string generic_error_text(double gencode);

}  // namespace gesterr
