// Memory variables of the run time by name: public ones (GETLIST...), alive
// for the whole run, and private ones, alive while the routine that declared
// them runs, hiding a variable of the same name meanwhile. Names are taken
// without regard to letter case. Also the queries about the input field
// being edited, which the read loop keeps up to date.
#pragma once
#include <string>

#include "value.h"

namespace gesterr {

// Creates a public variable holding `initial`, or gives the variable visible
// by that name that value.
void memvar_public(const std::string& name, Value initial);
// Its value; NIL when there is no such variable.
Value memvar_get(const std::string& name);
// True when a variable of that name is visible.
bool memvar_exists(const std::string& name);
// Assigns the variable visible by that name; false, assigning nothing, when
// there is none.
bool memvar_put(const std::string& name, Value value);

// PRIVATE name := initial, for the life of the object: a variable of its
// own, hiding the one of the same name, which is visible again afterwards.
class PrivateVar {
public:
    PrivateVar(std::string name, Value initial = {});
    ~PrivateVar();
    PrivateVar(const PrivateVar&) = delete;
    PrivateVar& operator=(const PrivateVar&) = delete;

private:
    std::string name_;
};

// READVAR(): name of the variable the active input field edits, in upper
// case ("" when no input is in progress); GETACTIVE(): the active input
// field object, NIL when none.
std::string READVAR();
Value GETACTIVE();
// The read loop names the field it is editing; ("", NIL) when it is done.
void set_active_input(std::string name, Value get);

}  // namespace gesterr
