#include "platform/rt/ending.h"

#include <array>

namespace gesterr::ending {

namespace detail {
volatile std::sig_atomic_t g_pending = 0;
}  // namespace detail

namespace {

constexpr std::array<int, 2> kNoted = {SIGTERM, SIGHUP};

int g_holds = 0;
bool g_unwinding = false;  // the TerminationSignal is on its way to the start-up code

struct Caught {
    bool on = false;
    struct sigaction previous {};
};
std::array<Caught, kNoted.size()> g_caught;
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
    struct sigaction action {};
    action.sa_handler = on_termination;
    // No SA_RESTART: a wait for a key blocked in the terminal's read wakes
    // with EINTR and looks at the flag. Both are blocked during the handler.
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    for (int sig : kNoted) sigaddset(&action.sa_mask, sig);
    for (std::size_t i = 0; i < kNoted.size(); ++i) {
        Caught& c = g_caught[i];
        sigaction(kNoted[i], nullptr, &c.previous);
        c.on = c.previous.sa_handler != SIG_IGN;
        if (c.on) sigaction(kNoted[i], &action, nullptr);
    }
}

Catching::~Catching() {
    // A program that ends on a signal keeps noting them: closing the terminal
    // window sends SIGHUP more than once (tmux or the terminal, then the
    // kernel when the shell, the session's leader, dies), and a late one must
    // not kill a program whose orderly end is under way.
    g_catching = false;
    if (detail::g_pending != 0) return;
    for (std::size_t i = 0; i < kNoted.size(); ++i) {
        Caught& c = g_caught[i];
        if (c.on) sigaction(kNoted[i], &c.previous, nullptr);
        c.on = false;
    }
}

bool catches(int signal) {
    if (!g_catching) return false;
    for (std::size_t i = 0; i < kNoted.size(); ++i)
        if (kNoted[i] == signal) return g_caught[i].on;
    return false;
}

void reset() {
    detail::g_pending = 0;
    g_unwinding = false;
}

}  // namespace gesterr::ending
