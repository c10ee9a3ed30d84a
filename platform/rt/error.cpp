/*
 * Builds error objects, passes them to one program-wide error block and turns BREAK and quit into
 * C++ exceptions. An operation typically fills an object through base_error, then calls a raise
 * function, which runs the block and hands back its answer. The block and the error level are
 * shared state that lasts until replaced.
 */
#include "platform/rt/error.h"

#include <array>
#include <cstdio>

namespace gesterr {
namespace {

Value& error_block() {
    static Value block;
    return block;
}

int& error_level() {
    static int level = 0;
    return level;
}

// A code as a whole number; "%.15g" keeps any double printable, where a cast
// to an integer would be undefined past its range.
std::string number_text(double n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", n);
    return buf;
}

}  // namespace

// The values go out by position, so their order has to follow the list in the header; PARAMS fills
// the place called ARGS there.
Array ErrorObject::instance_values() const {
    return {PARAMS,     CANDEFAULT, CANRETRY,  CANSUBSTIT, CARGO,   DESCRIPTIO, FILENAME,
            GENCODE,    OPERATION,  OSCODE,    SEVERITY,   SUBCODE, SUBSYSTEM,  TRIES};
}

// A value that holds no object, or one of another class, gives null.
ErrorRef as_error(const Value& v) { return std::dynamic_pointer_cast<ErrorObject>(v.object()); }

Value ERRORBLOCK() { return error_block(); }

Value ERRORBLOCK(Value block) {
    Value previous = error_block();
    error_block() = std::move(block);
    return previous;
}

Value raise(const ErrorRef& e) {
    // A copy is called, so the block stays alive even if it installs another one while it runs.
    Value block = error_block();
    if (!block.is_block()) {
        std::string message = "Error " + e->SUBSYSTEM + "/" + number_text(e->SUBCODE) + "  " +
                              e->DESCRIPTIO;
        if (!e->OPERATION.empty()) message += ": " + e->OPERATION;
        if (!e->FILENAME.empty()) message += " (" + e->FILENAME + ")";
        throw UnhandledError{message};
    }
    return block(Value(ObjectRef(e)));
}

Value raise_substitute(const ErrorRef& e) { return raise(e); }

bool raise_retry(const ErrorRef& e) {
    // Counted before the block runs, so the block sees 1 on the first attempt.
    e->TRIES += 1;
    Value answer = raise(e);
    // CANRETRY is read after the block has run, so a change the block makes to it counts. An
    // answer that is not logical means no retry.
    return e->CANRETRY && answer.is_logical() && answer.logical();
}

std::string default_description(int gencode) {
    // The index is the general code, so the empty entries must stay to hold the later texts in
    // place: "Create error" has to sit at 20.
    static const std::array<const char*, 41> texts = {
        "",
        "Argument error", "Bound error", "String overflow", "Numeric overflow", "Zero divisor",
        "Numeric error", "Syntax error", "Operation too complex", "", "",
        "Memory low", "Undefined function", "Undefined message", "Variable does not exist",
        "Alias does not exist", "No exported variable", "", "", "", "Create error",
        "Open error", "Close error", "Read error", "Write error", "Print error",
        "", "", "", "", "Operation not supported",
        "Limit exceeded", "Corruption detected", "Data type error", "Data width error",
        "Workarea not in use", "Workarea not indexed", "Exclusive required", "Lock required",
        "Write not allowed", "Append lock failed"};
    if (gencode < 0 || gencode >= static_cast<int>(texts.size())) return "";
    return texts[gencode];
}

ErrorRef base_error(GenCode gencode, int subcode, std::string operation, Array params) {
    auto e = std::make_shared<ErrorObject>();
    e->GENCODE = gencode;
    e->SUBSYSTEM = "BASE";
    e->SUBCODE = subcode;
    e->DESCRIPTIO = default_description(gencode);
    e->OPERATION = std::move(operation);
    e->PARAMS = Value::array(std::move(params));
    return e;
}

void BREAK(Value value) { throw BreakSignal{std::move(value)}; }

void BEGIN_SEQUENCE(const std::function<void()>& body, const std::function<void(Value)>& recover) {
    try {
        body();
    } catch (BreakSignal& b) {
        recover(std::move(b.value));
    }
}

void __QUIT() { throw QuitSignal{}; }

int ERRORLEVEL() { return error_level(); }

int ERRORLEVEL(int level) {
    int previous = error_level();
    error_level() = level;
    return previous;
}

}  // namespace gesterr
