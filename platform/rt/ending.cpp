#include "platform/rt/ending.h"

#include "platform/host/signals.h"

namespace gesterr::ending {

namespace detail {
host::SignalFlag g_pending = 0;
}  // namespace detail

namespace {

int g_holds = 0;
bool g_unwinding = false;  // the TerminationSignal is on its way to the start-up code

host::Caught g_caught;
bool g_catching = false;

extern "C" void on_termination(int sig) {
    if (detail::g_pending == 0) detail::g_pending = sig;
}

}  // namespace

namespace detail {

void unwind() {
    // Once: a poll in a destructor on the way out must not throw again while
    // the stack unwinds, and no later wait for a key may block.
    g_unwinding = true;
    throw TerminationSignal{g_pending};
}

bool held() { return g_holds > 0 || g_unwinding; }

}  // namespace detail

void note(int signal) {
    if (detail::g_pending == 0) detail::g_pending = signal;
}

Hold::Hold() { ++g_holds; }
Hold::~Hold() { --g_holds; }

Catching::Catching() {
    g_catching = true;
    g_caught = host::catch_termination(on_termination);
}

Catching::~Catching() {
    // A program that ends on a signal keeps noting them: closing the terminal
    // window sends SIGHUP more than once (tmux or the terminal, then the
    // kernel when the shell, the session's leader, dies), and a late one must
    // not kill a program whose orderly end is under way.
    g_catching = false;
    if (detail::g_pending != 0) return;
    host::release_termination();
    g_caught = {};
}

bool catches(int signal) {
    if (!g_catching) return false;
    return signal == SIGTERM ? g_caught.terminate : signal == SIGHUP && g_caught.hang_up;
}

void reset() {
    detail::g_pending = 0;
    g_unwinding = false;
}

}  // namespace gesterr::ending
