// The program's end asked from outside: SIGTERM, and SIGHUP when the terminal
// closes. The signal handler only notes the signal; the run time acts on it
// at its next poll (every wait for a key, every work-area call), by unwinding
// to the start-up code like __QUIT, so that the work areas are closed and
// the terminal restored on the way out. The exit code is then 128 + the
// signal's number.
//
// While a Hold lives (the error dialog, the report, the closing of the areas)
// a poll does not unwind: the signal stays pending, waits for a key end at
// once without one, and the code that holds asks pending() itself.
#pragma once
#include "platform/host/signals.h"

namespace gesterr::ending {

// Thrown by poll(); caught by the start-up code, which ends the program with
// exit code 128 + `signal`.
struct TerminationSignal {
    int signal = 0;
};

namespace detail {
extern host::SignalFlag g_pending;  // the signal noted, 0 for none
[[noreturn]] void unwind();
bool held();
}  // namespace detail

// The signal noted and not yet acted on, 0 when none.
inline int pending() { return detail::g_pending; }

// Throws TerminationSignal when a signal is pending and no Hold lives; does
// nothing otherwise. It throws once: the polls of the way out (a destructor's
// work-area call) count as held. The check is one load and a branch, for the
// scans.
inline void poll() {
    if (detail::g_pending != 0) [[unlikely]]
        if (!detail::held()) detail::unwind();
}

// Notes `signal` as if it had come (a terminal that hung up under a program
// that catches SIGHUP). The first signal noted stays the one acted on.
void note(int signal);

// Keeps polls from unwinding for its life; holds nest.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

// For its life, SIGTERM and SIGHUP are noted instead of ending the program,
// except a signal ignored when it begins (SIGHUP under nohup stays ignored).
// Ending it puts back the actions that were in force, unless a signal was
// noted: that one stays pending, and later ones are still noted (a closed
// terminal sends SIGHUP more than once). Only one may exist at a time.
class Catching {
public:
    Catching();
    ~Catching();
    Catching(const Catching&) = delete;
    Catching& operator=(const Catching&) = delete;
};

// True while a Catching notes `signal` (SIGTERM or SIGHUP).
bool catches(int signal);

// Forgets the signal noted and that it was thrown (tests).
void reset();

}  // namespace gesterr::ending
