// The closing notice of the report procedure: the lines that tell the user
// where the report is and whether it was written whole.
#pragma once
#include <string>
#include <vector>

#include "platform/rt/text_table.h"

namespace gesterr {

// The notice for the report at `path`: `opened` is false when the file could
// be neither opened nor created, `failure` the DOS error that stopped it (of
// the opening, of the first line not written whole, or of the close; 0 for
// none). Success gives 7 lines, a failure 8, with the error's text from
// `dos_texts` between apostrophes ("" for a code outside the table). The
// line that names the path is cut into lines of at most 74 characters, the
// widest that the dialog shows, each after a "\" where there is one; when
// the notice would pass the dialog's 19 lines, the middle folders give way
// to "...\" (the drive, the first folder, the last folders and the file
// name stay), so that its last lines always show.
std::vector<std::string> closing_notice(const std::string& path, bool opened, int failure,
                                        const TextTable& dos_texts);

}  // namespace gesterr
