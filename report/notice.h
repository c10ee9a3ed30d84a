// The closing notice of the report procedure: the lines that tell the user
// where the report is and whether it was written whole.
#pragma once
#include <string>
#include <vector>

#include "report/report.h"

namespace gesterr {

// The notice for the report at `path`: `opened` is false when the file could
// be neither opened nor created, `failure` the DOS error that stopped it (of
// the opening, of the first line not written whole, or of the close; 0 for
// none). Success gives 7 lines, a failure 8, with the error's text from
// `dos_texts` between apostrophes ("" for a code outside the table). The
// line that names the path is cut into lines of 74 characters, the most
// that the dialog shows, when it is longer.
std::vector<std::string> closing_notice(const std::string& path, bool opened, int failure,
                                        const TextTable& dos_texts);

}  // namespace gesterr
