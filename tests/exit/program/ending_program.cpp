// The program that the exit tests run: in the folder it starts from it makes
// CLIENTS.DBF (NOM, VILLE, a memo NOTE) with the indexes NOM and VILLE,
// appends a record and puts "Dupont", "Reims" and a memo text into it, then
// leaves the edit pending and ends the way ENDING_WAY says:
//   return   the main procedure returns
//   quit     __QUIT()
//   break    a BREAK that no recovery block takes
//   error    a string overflow for the handler (the key script chooses)
//   signal   sends itself SIGTERM, then the string overflow
//   loop     work-area calls in another area until a signal ends it (error
//            level 3 after 20 s)
//   key      a wait for a key without limit (error level 4 after a key)
// ENDING_READY, when set, is a file made once the edit is pending. The way
// "check" opens the table with both indexes and exits 0 when each finds the
// record by its key, 5 otherwise. ENDING_CODE, when set, is a file where
// main writes the exit code (a run whose parent cannot see it: a closed
// terminal window).
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "handler/errorsys.h"
#include "platform/db/workarea.h"
#include "platform/rt/error.h"
#include "platform/rt/frames.h"
#include "platform/rt/text.h"
#include "platform/screen/keyboard.h"
#include "platform/startup.h"

using namespace gesterr;

namespace {

std::string setting(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

void tell_ready() {
    if (auto ready = setting("ENDING_READY"); !ready.empty()) std::ofstream(ready) << "ready\n";
}

void open_clients() {
    __DBUSE(true, {}, "CLIENTS", {}, {}, false);
    __DBSETIND("NOM");
    __DBSETIND("VILLE");
}

void CHECK() {
    open_clients();
    bool found = DBSEEK("Dupont");
    DBSETORDER(2);
    found = DBSEEK("Reims") && found;
    ERRORLEVEL(found ? 0 : 5);
}

void ENDING() {
    Frame frame("ENDING");
    const std::string way = setting("ENDING_WAY");
    if (way == "check") return CHECK();
    frame.here(); DBCREATE("CLIENTS", Value::array({Value::array({"NOM", "C", 20, 0}),
                                                    Value::array({"VILLE", "C", 20, 0}),
                                                    Value::array({"NOTE", "M", 10, 0})}));
    frame.here(); __DBUSE(true, {}, "CLIENTS", {}, {}, false);
    frame.here(); DBCREATEINDEX("NOM", "NOM");
    frame.here(); DBCREATEINDEX("VILLE", "VILLE");
    frame.here(); DBCLOSEAREA();
    frame.here(); open_clients();
    frame.here(); DBAPPEND();
    frame.here(); FIELDPUT(FIELDPOS("NOM"), "Dupont");
    frame.here(); FIELDPUT(FIELDPOS("VILLE"), "Reims");
    frame.here(); FIELDPUT(FIELDPOS("NOTE"), "client depuis 1991");
    if (way != "loop") tell_ready();
    if (way == "quit") __QUIT();
    if (way == "break") BREAK();
    if (way == "signal") std::raise(SIGTERM);
    if (way == "error" || way == "signal") {
        frame.here(); SPACE(100000);
    }
    if (way == "loop") {
        // In an area of its own: a movement of CLIENTS would write its edit.
        frame.here(); DBCREATE("AUTRE", Value::array({Value::array({"X", "C", 1, 0})}));
        frame.here(); __DBUSE(true, {}, "AUTRE", {}, {}, false);
        tell_ready();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            frame.here(); DBGOTOP();
            while (!DBEOF()) DBSKIP();
        }
        ERRORLEVEL(3);
    }
    if (way == "key") {
        frame.here(); INKEY(0);
        ERRORLEVEL(4);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int code = run_program(argc, argv, {{"ERRORSYS", ERRORSYS}, {"ENDING", ENDING}}, "ENDING");
    if (auto file = setting("ENDING_CODE"); !file.empty()) std::ofstream(file) << code << "\n";
    return code;
}
