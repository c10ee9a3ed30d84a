// ERRORSYS, the installation of the system's error handler. The start-up
// code calls it by name before the main procedure, so every error of the
// application, from its first statement on, reaches the handler.
#pragma once

namespace gesterr {

// Installs with ERRORBLOCK a block that hands the error object to the
// handler and gives back the handler's answer unchanged; the block installed
// before is dropped. The block shows on the call stack as "(b)ERRORSYS".
void ERRORSYS();

}  // namespace gesterr
