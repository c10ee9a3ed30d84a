// Program start-up and end: reads the platform settings, sets up the machine,
// the DOS personality and the front end, calls __APPINIT, ERRORSYS (when the
// program has one), __SETHELPK and the main procedure by name, and turns every
// way out (return, __QUIT, an uncaught BREAK, an exception, a signal) into a
// restored terminal and an exit code.
#pragma once
#include <functional>
#include <map>
#include <string>

namespace gesterr {

// The program's procedures by name; `main_name` is the main procedure.
using Procedures = std::map<std::string, std::function<void()>>;

// Runs the program; returns the exit code for main(): the error level, or 2
// when a platform setting is bad (one line on standard error says why).
int run_program(int argc, char** argv, const Procedures& procedures, const std::string& main_name);

// The run time's own start-up procedures.
void __APPINIT();   // creates the public GETLIST, an empty array
void __SETHELPK();  // binds key 28 (F1) to __XHELP
void __XHELP(const std::string& proc, int line, const std::string& var);

}  // namespace gesterr
