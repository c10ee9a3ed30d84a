#include "handler/demo.h"

#include "platform/db/workarea.h"
#include "platform/rt/frames.h"
#include "platform/rt/text.h"

namespace gesterr {
namespace {

Value field_nom() { return FIELDGET(FIELDPOS("NOM")); }

}  // namespace

// Each statement marks its line first, so that PROCLINE names the one that
// failed.
void DEMO() {
    Frame frame("DEMO");
    const Value is_talmix = Value::block(
        [](std::span<Value>) { return Value(field_nom().exactly_equals("talmix")); }, "DEMO");
    const Value nom_key = Value::block([](std::span<Value>) { return field_nom(); }, "DEMO");

    frame.here(); __DBUSE(true, Value(), "EXEMPLE", Value(), Value(), false);
    frame.here(); __DBCLEARI();
    frame.here(); __DBSETIND("NOM");
    frame.here(); __DBSETIND("VILLE");
    frame.here(); __DBUSE(true, Value(), "INFO", Value(), Value(), false);
    frame.here(); __DBSETFIL(is_talmix, "FIELD->NOM == \"talmix\"");
    frame.here(); __DBCLEARR();
    frame.here(); __DBSETREL("EXEMPLE", nom_key, "FIELD->NOM");
    // SPACE builds at most 65,530 characters: this count raises a string overflow.
    frame.here(); SPACE(100000);
}

}  // namespace gesterr
