// The host terminal's line beneath the terminal front end: whether standard
// input and output are a terminal, the line settings saved and put back,
// raw bytes to the output, and the hang-up. put_back_line and write_output
// are async-signal-safe, for a handler of catch_fatal_signals (signals.h).
// Nothing here throws.
#pragma once
#include <cstddef>

namespace gesterr::host {

bool terminal_available();

// Saves the settings of standard input's line, for put_back_line.
void save_line();
// Puts the saved settings back: at once, or once the output already written
// has gone out (`drain`).
void put_back_line(bool drain);

// Writes n bytes to standard output, one try, whatever happens: the terminal
// may be gone.
void write_output(const char* bytes, std::size_t n);

// True when standard input has hung up: every read fails at once and no key
// can come any more.
bool input_hung_up();

}  // namespace gesterr::host
