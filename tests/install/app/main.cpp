// CLIENTS keeps its clients in CLIENTS.DBF, in the folder it runs from, and
// stores a balance typed as text into the numeric field SOLDE: the error
// handler that ERRORSYS installed asks the user what to do.
#include <gesterr/handler/errorsys.h>
#include <gesterr/platform/db/workarea.h>
#include <gesterr/platform/dos/files.h>
#include <gesterr/platform/rt/frames.h>
#include <gesterr/platform/startup.h>

using namespace gesterr;

void CLIENTS() {
    Frame frame("CLIENTS");
    // Qualified: FILE alone would also name the C library's FILE.
    if (!gesterr::FILE("CLIENTS.DBF")) {
        frame.here(); DBCREATE("CLIENTS", Value::array({Value::array({"NOM", "C", 20, 0}),
                                                        Value::array({"SOLDE", "N", 10, 2})}));
    }
    frame.here(); __DBUSE(true, {}, "CLIENTS", {}, {}, false);
    frame.here(); DBAPPEND();
    frame.here(); FIELDPUT(FIELDPOS("NOM"), "Dupont");
    frame.here(); FIELDPUT(FIELDPOS("SOLDE"), "125,50");
    frame.here(); DBCLOSEAREA();
}

int main(int argc, char** argv) {
    return run_program(argc, argv, {{"ERRORSYS", ERRORSYS}, {"CLIENTS", CLIENTS}}, "CLIENTS");
}
