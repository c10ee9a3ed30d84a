#include "platform/rt/memvars.h"

#include <map>

namespace gesterr {
namespace {
std::map<std::string, Value>& publics() {
    static std::map<std::string, Value> vars;
    return vars;
}
}  // namespace

void memvar_public(const std::string& name, Value initial) { publics()[name] = std::move(initial); }

Value memvar_get(const std::string& name) {
    auto it = publics().find(name);
    return it == publics().end() ? Value() : it->second;
}

// The run time has no input fields of its own in this program: no READ is
// ever in progress.
std::string READVAR() { return ""; }
Value GETACTIVE() { return {}; }

}  // namespace gesterr
