// The terminal front end: shows video memory on the terminal the program runs
// in and reads its keyboard. Code page 437 is drawn as Unicode (UTF-8), the 16
// PC colours and blink as the terminal allows, and keys are decoded to the
// run time's codes. It promises to leave the terminal as it found it: when
// the front end is destroyed, and when a signal ends the program (every
// signal whose default action ends it, the faults SIGSEGV, SIGBUS, SIGFPE and
// SIGILL among them; SIGXFSZ is ignored by the platform). SIGTERM and SIGHUP
// are noted instead (platform/rt/ending.h): a wait for a key ends at once
// without a key when one is pending.
#pragma once
#include <memory>

#include "platform/screen/frontend.h"

namespace gesterr::screen {

// True when standard input and standard output are both terminals.
bool terminal_available();

// Takes over the terminal: alternate screen, raw keyboard (Ctrl-C is read as
// the cancel key, code 3), hidden or shown cursor as SETCURSOR says. Waits
// for a key draw the screen first; a timed wait lasts its time. A wait on a
// terminal that has hung up notes SIGHUP when it is caught, and otherwise
// (SIGHUP ignored, as under nohup) throws std::runtime_error, so that the
// program ends rather than spin. Destroying the front end restores
// the terminal. A signal that ends the program restores it too, then takes
// the course it had before: its default action, or the handler installed
// earlier. Only one may exist at a time. Throws StartupError when
// the terminal cannot be set up (unknown TERM, for instance), with the
// terminal left as it was.
std::unique_ptr<FrontEnd> open_terminal();

}  // namespace gesterr::screen
