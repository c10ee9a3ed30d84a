// DEMO, the demonstration driver: the program's main procedure. It opens
// "EXEMPLE" with the indexes "NOM" and "VILLE", then "INFO" with a filter and
// a relation into "EXEMPLE", as a real application would, and provokes a
// string-overflow error that reaches the installed error handler.
#pragma once

namespace gesterr {

// Runs from the folder that holds the tables. Returns only when the handler
// lets the failed operation go on; the open work areas stay behind.
void DEMO();

}  // namespace gesterr
