// The demonstration program: the run time starts the system's ERRORSYS, then
// the demonstration driver as the main procedure.
#include "handler/demo.h"
#include "handler/errorsys.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
    return gesterr::run_program(argc, argv, {{"ERRORSYS", gesterr::ERRORSYS}, {"DEMO", gesterr::DEMO}},
                                "DEMO");
}
