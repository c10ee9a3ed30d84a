// The error system: the error object (class ERROR), the error block, raising
// an error and applying the block's answer, BREAK with recovery blocks, and
// the quit operation. Non-local exits are C++ exceptions that only the
// start-up code and BEGIN_SEQUENCE catch.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "value.h"

namespace gesterr {

// Severity levels of the error object.
enum Severity { ES_WHOCARES = 0, ES_WARNING = 1, ES_ERROR = 2, ES_CATASTROPHIC = 3 };

class ErrorObject : public Object {
public:
    double GENCODE = 0;
    double SUBCODE = 0;
    std::string SUBSYSTEM;
    double OSCODE = 0;
    double SEVERITY = ES_ERROR;
    std::string DESCRIPTIO;
    std::string OPERATION;
    std::string FILENAME;
    Value PARAMS;  // NIL or an array of the failed operation's arguments
    double TRIES = 0;
    bool CANRETRY = false;
    bool CANDEFAULT = false;
    bool CANSUBSTIT = false;
    Value CARGO;

    std::string class_name() const override { return "ERROR"; }
    // ARGS, CANDEFAULT, CANRETRY, CANSUBSTIT, CARGO, DESCRIPTIO, FILENAME,
    // GENCODE, OPERATION, OSCODE, SEVERITY, SUBCODE, SUBSYSTEM, TRIES.
    Array instance_values() const override;
};
using ErrorRef = std::shared_ptr<ErrorObject>;

// The error object inside a value, or null.
ErrorRef as_error(const Value& v);

// The installed error block; with an argument, installs it and returns the
// block it replaces.
Value ERRORBLOCK();
Value ERRORBLOCK(Value block);

// An error raised with no error block installed: the start-up code restores
// the terminal, prints the message ("Error BASE/1233  String overflow: SPACE")
// and ends the program with exit code 1.
struct UnhandledError {
    std::string message;
};

// Hands `e` to the error block and returns its answer unchanged. Without a
// block, throws UnhandledError.
Value raise(const ErrorRef& e);

// For an operation whose error allows substitution: the block's answer is the
// operation's result.
Value raise_substitute(const ErrorRef& e);

// For an operation that may be retried: counts the attempt in TRIES, raises,
// and returns true when the operation should be tried again (CANRETRY and the
// block answered true); false means take the default action.
bool raise_retry(const ErrorRef& e);

// Run-time errors that the operations raise, with the run time's codes.
enum GenCode {
    EG_ARG = 1, EG_BOUND = 2, EG_STROVERFLOW = 3, EG_NUMOVERFLOW = 4, EG_ZERODIV = 5,
    EG_NUMERR = 6, EG_SYNTAX = 7, EG_COMPLEXITY = 8, EG_MEM = 11, EG_NOFUNC = 12,
    EG_NOMETHOD = 13, EG_NOVAR = 14, EG_NOALIAS = 15, EG_NOVARMETHOD = 16, EG_CREATE = 20,
    EG_OPEN = 21, EG_CLOSE = 22, EG_READ = 23, EG_WRITE = 24, EG_PRINT = 25,
    EG_UNSUPPORTED = 30, EG_LIMIT = 31, EG_CORRUPTION = 32, EG_DATATYPE = 33, EG_DATAWIDTH = 34,
    EG_NOTABLE = 35, EG_NOORDER = 36, EG_SHARED = 37, EG_UNLOCKED = 38, EG_READONLY = 39,
    EG_APPENDLOCK = 40,
};

// The run time's own English description of a general code ("" for none).
std::string default_description(int gencode);

// A new error object of the run time's own subsystem "BASE": the general
// code with its description, the subsystem's own code, the failed operation
// and its arguments; severity ES_ERROR, TRIES 0, no action allowed. The
// raising operation then sets what it allows (CANSUBSTIT...).
ErrorRef base_error(GenCode gencode, int subcode, std::string operation, Array params);

// BREAK(value): leaves for the innermost recovery block, which receives value.
struct BreakSignal {
    Value value;
};
[[noreturn]] void BREAK(Value value = {});

// BEGIN SEQUENCE body RECOVER USING v: runs body; a BREAK inside it unwinds to
// here and recover runs with the BREAK's value.
void BEGIN_SEQUENCE(const std::function<void()>& body, const std::function<void(Value)>& recover);

// The quit operation: unwinds to the start-up code, which restores the
// terminal and ends the program with the error level in force.
struct QuitSignal {};
[[noreturn]] void __QUIT();
int ERRORLEVEL();
int ERRORLEVEL(int level);  // returns the previous level

}  // namespace gesterr
