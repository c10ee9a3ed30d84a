// The error dialog: a red box with a blinking title, the message lines and
// four push buttons, one per choice; returns the user's choice (1 retry,
// 2 default action, 3 stop the operation, 4 quit the application).
#pragma once
#include <array>
#include <string>
#include <vector>

namespace gesterr {

// Shows `title` on the top edge and `lines` from row 5 (the last one, the call
// to choose, in green), beeps and waits for "R", "A", "S" or "Q" in either
// case; disabled[0] locks choice 1 (retry), disabled[1] choice 2 (default
// action): their buttons stand sunken and their letters are ignored. The
// chosen button is shown pressed for half a second, or until a key, which is
// dropped. Texts are cut at column 75, so that the region from (3, 5) to
// (17, 75), the colour and the cursor shape are as they were when it returns.
int ERROR_MSG(const std::string& title, const std::vector<std::string>& lines,
              const std::array<bool, 2>& disabled);

}  // namespace gesterr
