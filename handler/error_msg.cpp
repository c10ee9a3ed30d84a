/*
 * Paints the dialog over a region saved beforehand, then reads keys until one of them stands for
 * an allowed choice, and returns that choice's number. The two flags in `disabled` serve twice:
 * they lock the buttons, and they make the key loop ignore the matching letters. The title and the
 * message lines go through one clipping function, which holds them inside the saved region.
 */
#include "handler/error_msg.h"

#include "platform/rt/cp437.h"
#include "platform/rt/ending.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "ui/button.h"
#include "ui/kept_screen.h"
#include "ui/shadow.h"

namespace gesterr {
namespace {

// The region that the dialog saves and restores.
constexpr int kTop = 3, kLeft = 5, kBottom = 17, kRight = 75;

// Nothing is written outside the saved region, so restoring it leaves no trace
// of a long file name or operation in a message line.
void write_clipped(int row, int col, const std::string& text) {
    if (row > kBottom || col > kRight) return;
    DEVPOS(row, col);
    // Counts the columns from col to kRight inclusive: at column 7, 75 - 7 + 1 leaves 69
    // characters.
    DEVOUT(Value(text.substr(0, kRight - col + 1)));
}

}  // namespace

int ERROR_MSG(const std::string& title, const std::vector<std::string>& lines,
              const std::array<bool, 2>& disabled) {
    int choice = 0;
    KeptScreen kept;
    SETCOLOR("GR+/R");
    kept.save(kTop, kLeft, kBottom, kRight);

    const std::string captions[] = {"      ~Réessayer      "_cp, "  ~Action par défaut  "_cp,
                                    " ~Stopper l'opération "_cp, "~Quitter l'application"_cp};
    const bool locked[] = {disabled[0], disabled[1], false, false};
    Value buttons = Value::reference();
    for (int id = 1; id <= 4; ++id)
        NEWBUTTON(buttons, id, captions[id - 1], locked[id - 1], 4 + 3 * (id - 1), 50, Value(),
                  "W+/R, G+/R, R+/R, W+/R, N/R");

    __BOX(3, 5, 16, 73, "┌─┐│┘─└│ "_cp);
    SHADOW(4, 7, 17, 75);
    SETCOLOR("BG+*/R");
    write_clipped(3, 35, title);
    SETCOLOR("W+/R");
    const int n = static_cast<int>(lines.size());
    // The last line is kept back for row 4 + n, in its own colour: ten lines fill rows 5 to 14,
    // the tenth in green.
    for (int i = 1; i < n; ++i) write_clipped(4 + i, 7, lines[i - 1]);
    SETCOLOR("G+/R");
    if (n > 0) write_clipped(4 + n, 7, lines.back());
    DISPBUTTON(buttons, Value(), Value(), true);
    TONE(80, 12);

    while (choice == 0) {
        int letter = INKEY(0) & 0xFF;
        if (letter >= 'a' && letter <= 'z') letter -= 'a' - 'A';
        if (letter == 'R' && !disabled[0]) choice = 1;
        if (letter == 'A' && !disabled[1]) choice = 2;
        if (letter == 'S') choice = 3;
        // Tested last, so that a pending end of the program overrides a letter accepted just
        // above.
        if (letter == 'Q' || ending::pending()) choice = 4;
    }
    DISPBUTTON(buttons, Value::array({choice}));
    INKEY(0.5);
    return choice;
}

}  // namespace gesterr
