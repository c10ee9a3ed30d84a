#include "platform/startup.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/dos/dos.h"
#include "platform/pc/machine.h"
#include "platform/pc/profile.h"
#include "platform/rt/config.h"
#include "platform/rt/cp437.h"
#include "platform/rt/ending.h"
#include "platform/rt/error.h"
#include "platform/rt/memvars.h"
#include "platform/rt/settings.h"
#include "platform/screen/frontend.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/scripted.h"
#include "platform/screen/screen.h"
#include "platform/screen/terminal.h"

namespace gesterr {

void __APPINIT() { memvar_public("GETLIST", Value::array()); }

void __XHELP(const std::string&, int, const std::string&) {}

void __SETHELPK() {
    SETKEY(K_F1, Value::block(
                     [](std::span<Value> a) {
                         __XHELP(a.size() > 0 ? a[0].text() : "", a.size() > 1 ? int(a[1].num()) : 0,
                                 a.size() > 2 ? a[2].text() : "");
                         return Value();
                     },
                     "__SETHELPK"));
}

namespace {

// The screen of the booted machine: its size from the profile, blank in
// light grey on black, as a PC starts with.
void lay_out_screen() {
    const pc::Profile& machine = pc::profile();
    screen::set_geometry(machine.rows, machine.cols, !machine.mono());
    screen::reset();
}

// One module's state: how the program's start lays it out (empty when the
// module starts as it is built) and how a test puts it back in a machine
// profile. Each step throws StartupError on a bad setting.
struct ModuleState {
    std::function<void(const char* argv0)> boot;
    std::function<void(std::string_view profile)> reset;
};

// Every module's state, in the order in which both boot and reset_for_test
// run their steps: the platform's own, listed here, then those registered
// with on_reset_for_test. Function-local, so that the list is built before
// its first use, whatever the order in which translation units start up.
//  - The work areas come first: a test's tables are written and closed
//    while the drives they were opened on still stand.
//  - The DOS personality reads the machine's profile and installs its drive
//    table, so the machine boots just before it (its reset boots both).
//  - The screen takes its size from the profile.
std::vector<ModuleState>& modules() {
    static std::vector<ModuleState> list = {
        {{}, [](std::string_view) { db::close_all(); }},
        {[](const char* argv0) {
             pc::boot();
             dos::boot(argv0);
         },
         [](std::string_view profile) { dos::reset_for_test(profile); }},
        {[](const char*) { lay_out_screen(); }, [](std::string_view) { lay_out_screen(); }},
        {{}, [](std::string_view) { screen::reset_keyboard(); }},
        {{}, [](std::string_view) { reset_settings(); }},
        {{}, [](std::string_view) { ERRORLEVEL(0); }},
    };
    return list;
}

// Lays out every module before the front end opens, so that a bad setting
// ends the program with the terminal untouched.
void boot(const char* argv0) {
    for (const ModuleState& module : modules())
        if (module.boot) module.boot(argv0);
}

// Keeps the front end installed for the length of the run; leaving the scope,
// however it is left, puts the quiet one back, which restores the terminal.
class FrontEndInUse {
public:
    explicit FrontEndInUse(std::unique_ptr<screen::FrontEnd> fe) { screen::install(std::move(fe)); }
    ~FrontEndInUse() { screen::install(nullptr); }
    FrontEndInUse(const FrontEndInUse&) = delete;
    FrontEndInUse& operator=(const FrontEndInUse&) = delete;
};

struct Ending {
    int code = 0;
    std::string message;  // one line for standard error, host text; "" for none
    // The main procedure returned, __QUIT, a BREAK that no recovery block
    // took, or SIGTERM or SIGHUP: a signal still pending then gives the code.
    bool orderly = false;
};

// The key script's front end when MORVANE_KEYS is set, else null for the
// terminal. Throws StartupError when there is neither, or on a bad setting.
std::unique_ptr<screen::FrontEnd> scripted_front_end() {
    auto keys = platform_setting("MORVANE_KEYS");
    if (!keys) {
        if (!screen::terminal_available())
            throw StartupError{
                "no terminal on standard input and output, and no key script in MORVANE_KEYS"};
        return nullptr;
    }
    return screen::open_scripted(screen::parse_key_script(*keys),
                                 platform_setting("MORVANE_SCREENS").value_or(""));
}

// Everything from the settings to the main procedure's end. The front end's
// scope closes before a handler runs, so the terminal is restored before the
// caller prints the message.
Ending run(const char* argv0, const Procedures& procedures, const std::string& main_name) {
    try {
        auto scripted = scripted_front_end();
        boot(argv0);
        auto main_procedure = procedures.find(main_name);
        if (main_procedure == procedures.end())
            return {1, "the program has no main procedure " + main_name};
        FrontEndInUse in_use(scripted ? std::move(scripted) : screen::open_terminal());
        __APPINIT();
        if (auto it = procedures.find("ERRORSYS"); it != procedures.end()) it->second();
        __SETHELPK();
        main_procedure->second();
        return {ERRORLEVEL(), "", true};
    } catch (const StartupError& e) {
        return {2, e.message};
    } catch (const QuitSignal&) {
        return {ERRORLEVEL(), "", true};
    } catch (const BreakSignal&) {
        // A BREAK that no recovery block caught ends the program as __QUIT does.
        return {ERRORLEVEL(), "", true};
    } catch (const ending::TerminationSignal& t) {
        return {128 + t.signal, "", true};
    } catch (const UnhandledError& e) {
        return {1, cp437::to_host(e.message)};
    } catch (const screen::ScriptExhausted&) {
        return {2, "MORVANE_KEYS: the key script ran out during a wait without time limit"};
    } catch (const std::exception& e) {
        return {1, e.what()};
    } catch (...) {
        return {1, "the program ended on an unknown failure"};
    }
}

// Closes every work area for the end of the program, after the terminal is
// restored: what was edited is written, and each failure is one line on
// standard error, the error block not called again. A failure turns an
// ending that would give 0 into 1.
void close_areas(Ending& ending) {
    std::vector<std::string> failures;
    {
        // Nothing may unwind out of here: a signal that comes now only sets
        // the exit code, whatever the closes call on their way.
        ending::Hold hold;
        failures = db::close_all_at_exit();
    }
    for (const std::string& line : failures) std::fprintf(stderr, "%s\n", cp437::to_host(line).c_str());
    if (!failures.empty() && ending.code == 0) ending.code = 1;
}

}  // namespace

void on_reset_for_test(std::function<void()> reset) {
    modules().push_back({{}, [reset = std::move(reset)](std::string_view) { reset(); }});
}

void reset_for_test(std::string_view profile) {
    for (const ModuleState& module : modules()) module.reset(profile);
}

int run_program(int argc, char** argv, const Procedures& procedures, const std::string& main_name) {
    ending::reset();
    // Before the terminal opens, so that it leaves SIGTERM and SIGHUP to it.
    ending::Catching catching;
    Ending ending = run(argc > 0 ? argv[0] : nullptr, procedures, main_name);
    if (!ending.message.empty()) std::fprintf(stderr, "%s\n", ending.message.c_str());
    close_areas(ending);
    // A signal held to the end (by the report) or come after the last poll.
    if (ending.orderly && ending::pending() != 0) ending.code = 128 + ending::pending();
    return ending.code;
}

}  // namespace gesterr
