/*
 * Works on standard input and output by descriptor, with one saved copy of the line settings that
 * save_line must fill before put_back_line uses it.
 */
#include "platform/host/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace gesterr::host {
namespace {
termios g_saved{};
}  // namespace

bool terminal_available() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

void save_line() { ::tcgetattr(STDIN_FILENO, &g_saved); }

void put_back_line(bool drain) { ::tcsetattr(STDIN_FILENO, drain ? TCSADRAIN : TCSANOW, &g_saved); }

void write_output(const char* bytes, std::size_t n) {
    [[maybe_unused]] auto written = ::write(STDOUT_FILENO, bytes, n);
}

bool input_hung_up() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // poll reports these three unasked; keys waiting without them give false.
    return ::poll(&input, 1, 0) == 1 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace gesterr::host
