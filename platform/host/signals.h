// Every signal disposition of the process is set here: the file-size limit
// turned into a failed write, the guarded read of a file map, the program's
// end asked from outside (SIGTERM, SIGHUP) and the signals that end a
// program, caught so that the terminal is put back first. Handlers given to
// this room run in signal context: they may only do what is
// async-signal-safe. Nothing here throws.
#pragma once
#include <csignal>
#include <cstddef>

namespace gesterr::host {

// Past the host's file-size limit a write then fails (EFBIG, a full disk for
// the DOS files) instead of the signal ending the program.
void survive_file_size_limit();

// Copies n bytes from a map of a file (files.h); false when the file no
// longer holds a page they lie in (it was cut short under the map), which
// the host reports as SIGBUS. Any other SIGBUS keeps the action that was in
// force before.
bool read_mapped(void* to, const void* from, std::size_t n);

// The flag a handler sets, read by the program between its steps.
using SignalFlag = volatile std::sig_atomic_t;

// Runs `on(signal)` on SIGTERM and SIGHUP, with both blocked meanwhile and
// no restart of the call they interrupt (a wait for a key wakes with
// EINTR), except for a signal ignored when this is called (SIGHUP under
// nohup stays ignored). Returns, for SIGTERM and SIGHUP, whether each is
// caught.
struct Caught {
    bool terminate = false;
    bool hang_up = false;
};
Caught catch_termination(void (*on)(int signal));
// Puts back the actions that catch_termination replaced.
void release_termination();

// On any signal whose default action ends the program (the faults, SIGABRT,
// the real-time signals, but SIGTERM, SIGHUP and SIGXFSZ, which the
// platform handles, aside), runs `undo()` once, then gives the signal the
// course it had before: the default action, or a handler installed earlier
// (a sanitizer's, for a fault). Signals ignored already stay ignored.
void catch_fatal_signals(void (*undo)());
// Puts back the actions that catch_fatal_signals replaced.
void release_fatal_signals();

}  // namespace gesterr::host
