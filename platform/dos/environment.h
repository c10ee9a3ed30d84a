// What the program learns of its surroundings from DOS and the run time:
// its own path, the environment strings, the workstation's name, the run
// time's version and memory figures. Texts are code page 437; nothing here
// throws.
#pragma once
#include <string>
#include <vector>

namespace gesterr {

// The workstation's network name: the profile's netname, else the host's
// name; "" when there is none.
std::string NETNAME();

// The run time's version text, "Morvane 5.2 (gesterr 1.0)".
std::string VERSION();

// Memory figures in kilobytes for n = 0 (free for character values), 1
// (largest free block for them), 2 (free for RUN), 101 (heap in use), 104
// (free virtual memory), 105 (unallocated expanded memory): the profile's
// memory.N, else the profile table's fixed defaults: nothing is measured on
// the host. 0 for any other n.
double MEMORY(int n);

}  // namespace gesterr

namespace gesterr::dos {

// The running executable's host path in DOS form ("C:\work\app\demo"), in
// code page 437; "" when it is not known or no drive holds it.
std::string program_path();

// The process environment as captured at start-up ("NAME=value" each, in
// the order of the host's environment block).
const std::vector<std::string>& environment();

// Captures the program's path and the environment (start-up).
void capture_process(const char* argv0);

// Puts these strings in place of the captured environment, in this order:
// for a test that needs an environment of its own.
void set_environment(std::vector<std::string> strings);

// Puts this host path in place of the captured executable ("" for none):
// for a test whose program must stand in a folder of its own.
void set_program(std::string host_path);

}  // namespace gesterr::dos
