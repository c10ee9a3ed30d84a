// Program start-up and end: reads the platform settings, sets up the machine,
// the DOS personality and the front end, calls __APPINIT, ERRORSYS (when the
// program has one), __SETHELPK and the main procedure by name, and turns every
// way out (return, __QUIT, an uncaught BREAK, an exception, SIGTERM or SIGHUP)
// into a restored terminal, closed work areas and an exit code. For tests, one
// reset puts the whole process back to its booted state.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace gesterr {

// The program's procedures by name; `main_name` is the main procedure.
using Procedures = std::map<std::string, std::function<void()>>;

// Runs the program: chooses the front end (the key script of MORVANE_KEYS, or
// the terminal), lays out the machine, then calls the procedures. SIGTERM
// and SIGHUP are noted for the run and end it at the next poll
// (platform/rt/ending.h). On the way out the terminal is restored, then every
// work area is closed as DBCLOSEALL does, without raising: each close that
// fails is one line on standard error naming the file and the DOS error.
// Returns the exit code for main(), after any message is on standard error
// (one line):
//  - the error level in force after the main procedure returns, __QUIT, or a
//    BREAK that no recovery block caught; 1 instead of 0 when a close failed;
//  - 128 + the signal's number for SIGTERM or SIGHUP, also when the signal
//    was held to one of those endings (the report's __QUIT);
//  - 1 for an error that no error block handled, or any other failure;
//  - 2 for a bad platform setting, neither terminal nor key script, or a key
//    script that ran out during a wait without time limit.
int run_program(int argc, char** argv, const Procedures& procedures, const std::string& main_name);

// The platform back to its booted state for a test, in the machine profile
// whose text is `profile` ("" for the host defaults): each module's own
// reset, in the one order that start-up boots them in: every work area closed
// (NETERR false), the virtual PC and the DOS personality booted from the
// profile (dos::reset_for_test), the screen laid out from it and blank, the
// keyboard empty, every setting at its default, ERRORLEVEL 0, then every
// reset registered with on_reset_for_test, in the order of registration. The
// front end in force, the error block and the program's path stay. Throws
// StartupError for a bad profile.
void reset_for_test(std::string_view profile = "");

// A module above the platform that keeps state of its own registers, once,
// how to put it back to its start, so that reset_for_test covers it too.
void on_reset_for_test(std::function<void()> reset);

// The run time's own start-up procedures.
void __APPINIT();   // creates the public GETLIST, an empty array
void __SETHELPK();  // binds key 28 (F1) to __XHELP
// The help key's procedure, called with the routine, line and variable in
// progress; the program has no help of its own, so it does nothing.
void __XHELP(const std::string& proc, int line, const std::string& var);

}  // namespace gesterr
