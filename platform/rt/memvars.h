// Public memory variables of the run time (GETLIST...), by name, alive for
// the whole run; and the queries about the input field being edited, which
// this program, having no input fields of its own, answers as when none is.
#pragma once
#include <string>

#include "platform/rt/value.h"

namespace gesterr {

// Creates a public variable holding `initial`, or gives an existing one
// that value.
void memvar_public(const std::string& name, Value initial);
// Its value; NIL when there is no such variable.
Value memvar_get(const std::string& name);

// READVAR(): name of the variable the active input field edits ("" when no
// input is in progress); GETACTIVE(): the active input field, NIL when none.
std::string READVAR();
Value GETACTIVE();

}  // namespace gesterr
