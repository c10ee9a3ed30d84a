#include "handler/error_msg.h"

#include <cctype>

#include "platform/screen/keyboard.h"

namespace gesterr {

// Stand-in until the dialog is drawn: the choice read from the keyboard.
int ERROR_MSG(const std::string&, const std::vector<std::string>&, const std::array<bool, 2>& disabled) {
    for (;;) {
        int letter = std::toupper(INKEY(0) & 0xFF);
        if (letter == 'R' && !disabled[0]) return 1;
        if (letter == 'A' && !disabled[1]) return 2;
        if (letter == 'S') return 3;
        if (letter == 'Q') return 4;
    }
}

}  // namespace gesterr
