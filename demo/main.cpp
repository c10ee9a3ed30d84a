// The demonstration program: the run time starts the system's ERRORSYS, then
// the demonstration driver as the main procedure.
#include "platform/startup.h"

int main(int argc, char** argv) {
    return gesterr::run_program(argc, argv, {{"DEMO", [] {}}}, "DEMO");
}
