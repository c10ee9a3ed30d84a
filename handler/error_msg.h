// The error dialog: a red box with the message lines and four push buttons;
// returns the user's choice (1 retry, 2 default action, 3 stop, 4 quit).
#pragma once
#include <array>
#include <string>
#include <vector>

namespace gesterr {

// disabled[0] locks choice 1 (retry), disabled[1] choice 2 (default action).
// The screen region, colour and cursor are as they were when it returns.
int ERROR_MSG(const std::string& title, const std::vector<std::string>& lines,
              const std::array<bool, 2>& disabled);

}  // namespace gesterr
