#include "platform/startup.h"

#include <cstdio>

#include "platform/rt/error.h"
#include "platform/rt/frames.h"
#include "platform/rt/memvars.h"
#include "platform/screen/frontend.h"
#include "platform/screen/keyboard.h"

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

int run_program(int, char**, const Procedures& procedures, const std::string& main_name) {
    int code = 0;
    try {
        __APPINIT();
        if (auto it = procedures.find("ERRORSYS"); it != procedures.end()) it->second();
        __SETHELPK();
        Frame frame(main_name);
        procedures.at(main_name)();
        code = ERRORLEVEL();
    } catch (const QuitSignal&) {
        code = ERRORLEVEL();
    } catch (const BreakSignal&) {
        code = ERRORLEVEL();
    } catch (const UnhandledError& e) {
        std::fprintf(stderr, "%s\n", e.message.c_str());
        code = 1;
    } catch (const screen::ScriptExhausted&) {
        std::fprintf(stderr, "key script used up during a wait without time limit\n");
        code = 2;
    }
    return code;
}

}  // namespace gesterr
