// FORMAT_VAR: the one-line French description of a run-time value for a
// report line, its type and, for most types, its size or content. Pure: it
// reads the value and changes nothing.
#pragma once
#include <string>

#include "platform/rt/value.h"

namespace gesterr {

// "Tableau de 3 éléments", "Code block", "Car. (5) 'texte'", "Date
// (21/03/1991)", "Logique (Oui)", "Memo de 40 car. (...)", "Numérique (42)",
// "Objet", or "NIL"; `inspected` is true for a setting or a slot of an
// object, false for an argument of the failed operation, whose NIL reads
// "NIL ou non valable pour l'opérateur". A text over 30 characters shows its
// first 27 and "...", a memo over 26 its first 23 and "..."; characters are
// copied as they are. Never empty.
std::string FORMAT_VAR(const Value& value, bool inspected);

}  // namespace gesterr
