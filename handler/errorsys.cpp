#include "handler/errorsys.h"

#include "handler/def_error.h"

namespace gesterr {

void ERRORSYS() {
    ERRORBLOCK(Value::block(
        [](std::span<Value> args) {
            // Only an error object is the handler's business.
            ErrorRef e = args.empty() ? nullptr : as_error(args[0]);
            return e ? DEF_ERROR(e) : Value();
        },
        "ERRORSYS"));
}

}  // namespace gesterr
