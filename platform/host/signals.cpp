#include "platform/host/signals.h"

#include <setjmp.h>

#include <array>
#include <atomic>
#include <cstring>
#include <vector>

namespace gesterr::host {
namespace {

// A read from a map past the end of its file raises SIGBUS. A read that
// asks for it runs with a jump set, and the handler jumps back there; any
// other SIGBUS goes to the action that was in force before, by putting it
// back and letting the faulting instruction run again.
sigjmp_buf* volatile g_bus_jump = nullptr;
struct sigaction g_bus_before {};

void on_bus(int, siginfo_t*, void*) {
    if (g_bus_jump) siglongjmp(*g_bus_jump, 1);
    ::sigaction(SIGBUS, &g_bus_before, nullptr);
}

void catch_bus() {
    static const bool installed = [] {
        struct sigaction on {};
        on.sa_sigaction = on_bus;
        on.sa_flags = SA_SIGINFO | SA_NODEFER;  // the jump leaves nothing blocked
        sigemptyset(&on.sa_mask);
        return ::sigaction(SIGBUS, &on, &g_bus_before) == 0;
    }();
    (void)installed;
}

// The actions that a catch replaced, to put back.
struct Replaced {
    std::array<struct sigaction, NSIG> previous{};
    std::array<bool, NSIG> caught{};

    // Installs `action` for `sig` unless it is ignored; true when it is.
    bool take(int sig, const struct sigaction& action) {
        const auto i = static_cast<std::size_t>(sig);
        ::sigaction(sig, nullptr, &previous[i]);
        caught[i] = previous[i].sa_handler != SIG_IGN;
        if (caught[i]) ::sigaction(sig, &action, nullptr);
        return caught[i];
    }
    void put_back() {
        for (int sig = 1; sig < NSIG; ++sig) {
            const auto i = static_cast<std::size_t>(sig);
            if (caught[i]) ::sigaction(sig, &previous[i], nullptr);
            caught[i] = false;
        }
    }
};

Replaced g_termination;
Replaced g_fatal;
void (*g_undo)() = nullptr;

extern "C" void on_fatal_signal(int sig) {
    if (g_undo) g_undo();
    // The signal stays blocked until this handler returns; a fault that
    // returns here strikes again at once, under the action put back.
    ::sigaction(sig, &g_fatal.previous[static_cast<std::size_t>(sig)], nullptr);
    ::raise(sig);
}

// Every signal whose default action ends the program, but SIGTERM and
// SIGHUP (an orderly end) and SIGXFSZ (ignored). SIGKILL cannot be caught,
// and the signals that stop the program leave it to come back.
std::vector<int> fatal_signals() {
    std::vector<int> signals = {SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,
                                SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM,
                                SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGSYS,
#ifdef SIGSTKFLT
                                SIGSTKFLT,
#endif
#ifdef SIGPWR
                                SIGPWR,
#endif
    };
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
    return signals;
}

}  // namespace

void survive_file_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }

bool read_mapped(void* to, const void* from, std::size_t n) {
    catch_bus();
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0) {
        g_bus_jump = nullptr;
        return false;
    }
    g_bus_jump = &jump;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(to, from, n);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_bus_jump = nullptr;
    return true;
}

Caught catch_termination(void (*on)(int signal)) {
    struct sigaction action {};
    action.sa_handler = on;
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    Caught caught;
    caught.terminate = g_termination.take(SIGTERM, action);
    caught.hang_up = g_termination.take(SIGHUP, action);
    return caught;
}

void release_termination() { g_termination.put_back(); }

void catch_fatal_signals(void (*undo)()) {
    g_undo = undo;
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : fatal_signals()) g_fatal.take(sig, action);
}

void release_fatal_signals() { g_fatal.put_back(); }

}  // namespace gesterr::host
