// The keyboard: a type-ahead buffer filled from the front end, INKEY with its
// three ways of waiting, LASTKEY and the SETKEY table. Key codes are the run
// time's (Enter 13, Esc 27, Tab 9, F1 28, Right 4, Left 19, Up 5, Down 24...).
//
// The shift-state byte of the BIOS data area (0040:0017) follows the keys as
// the BIOS keyboard handler keeps it: a key is typed when the front end
// hands it over (a person at the terminal, or the next key of a key script
// such as {INS}), which is the moment it enters the type-ahead buffer, before
// INKEY returns it. A typed Insert (code 22, which the run time also gives
// for Ctrl-V) flips the Insert toggle, bit 80h; Caps, Num and Scroll Lock
// keep their start-up state. A key put in by KEYBOARD_PUSH was not typed
// and flips nothing, as a program stuffing the BIOS buffer flips nothing.
#pragma once
#include "../rt/value.h"

namespace gesterr {

enum KeyCode {
    K_CTRL_RIGHT = 2, K_PGDN = 3, K_RIGHT = 4, K_UP = 5, K_END = 6, K_DEL = 7, K_BS = 8,
    K_TAB = 9, K_CTRL_ENTER = 10, K_ENTER = 13, K_PGUP = 18, K_LEFT = 19, K_INS = 22,
    K_CTRL_END = 23, K_DOWN = 24, K_CTRL_LEFT = 26, K_ESC = 27, K_F1 = 28, K_HOME = 1,
    K_CTRL_HOME = 29, K_CTRL_PGDN = 30, K_CTRL_PGUP = 31, K_F2 = -1, K_F10 = -9,
    K_SH_TAB = 271,
};

// INKEY(): the next key of the buffer, 0 when there is none, without waiting.
// INKEY(0) (or any t not above 0): waits without limit. INKEY(t): waits at
// most t seconds, 0 if none. The cancel key, while SETCANCEL is on, ends the
// program instead: it throws UnhandledError "Cancelled at: NAME (line)" with
// the current routine of the call stack. A SIGTERM or SIGHUP noted before
// or during the wait ends the program (ending::poll throws
// TerminationSignal); under an ending::Hold, INKEY returns 0 at once instead.
int INKEY();
int INKEY(double seconds);
// The code of the last key that INKEY returned.
int LASTKEY();

// The block bound to a key code, NIL when none; with a block (or NIL),
// binds it and returns the former one.
Value SETKEY(int key);
Value SETKEY(int key, Value block);

// Puts a key into the type-ahead buffer as if typed. The key is dropped when
// the buffer already holds SET 14 (TYPEAHEAD) keys, one at the least.
void KEYBOARD_PUSH(int key);

}  // namespace gesterr

namespace gesterr::screen {
// Empties the buffer, the last key and the SETKEY table (start-up, tests).
void reset_keyboard();
}  // namespace gesterr::screen
