// The seam between the screen and the person in front of it. A front end
// shows video memory and delivers keys; the terminal front end (terminal.h)
// draws on a real terminal, the scripted one (scripted.h) reads a key script
// and writes screen dumps. Start-up installs one for the length of the run.
#pragma once
#include <memory>
#include <optional>

namespace gesterr::screen {

struct KeyEvent {
    int code = 0;
    bool cancel = false;  // the cancel key (Ctrl-C), whatever its code
};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Shows video memory and the cursor as they are now.
    virtual void present() = 0;
    // Waits for a key: without limit when `seconds` is empty, else at most
    // that long (0 polls). The screen is shown first. Empty when no key came
    // in time.
    virtual std::optional<KeyEvent> wait_key(std::optional<double> seconds) = 0;
    // Shows the screen as it is now, then sounds `hz` for `ticks` clock
    // ticks (18.2 a second).
    virtual void tone(double hz, double ticks) = 0;
};

// The front end in use; a quiet one that has no keys until one is installed.
FrontEnd& frontend();
// Installs a front end and returns the one it replaces.
std::unique_ptr<FrontEnd> install(std::unique_ptr<FrontEnd> fe);

// A key script ran out during a wait without limit: the start-up code ends
// the program with exit code 2.
struct ScriptExhausted {};

}  // namespace gesterr::screen
