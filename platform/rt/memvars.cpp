/*
 * Keeps named values in one map from upper-cased name to a stack of values. Reads and assignments
 * share one lookup that points at the top value, while a private variable pushes when constructed
 * and pops when destroyed. The active input field's name and object sit apart in a single shared
 * record.
 */
#include "platform/rt/memvars.h"

#include <map>
#include <vector>

#include "platform/rt/text.h"

namespace gesterr {
namespace {

// Each name holds its variables, the visible one last: a private variable
// pushes, and pops when it ends.
std::map<std::string, std::vector<Value>>& variables() {
    static std::map<std::string, std::vector<Value>> vars;
    return vars;
}

Value* visible(const std::string& name) {
    auto it = variables().find(UPPER(name));
    // back() needs a value to be there, which holds because an entry is erased as soon as its last
    // value is popped.
    return it == variables().end() ? nullptr : &it->second.back();
}

struct ActiveInput {
    std::string name;
    Value get;
};

ActiveInput& active() {
    static ActiveInput input;
    return input;
}

}  // namespace

void memvar_public(const std::string& name, Value initial) {
    // While a private variable hides the name, it is the one assigned, and the value goes when it
    // ends.
    if (Value* v = visible(name))
        *v = std::move(initial);
    else
        variables()[UPPER(name)].push_back(std::move(initial));
}

Value memvar_get(const std::string& name) {
    Value* v = visible(name);
    return v ? *v : Value();
}

bool memvar_exists(const std::string& name) { return visible(name) != nullptr; }

bool memvar_put(const std::string& name, Value value) {
    Value* v = visible(name);
    if (!v) return false;
    *v = std::move(value);
    return true;
}

PrivateVar::PrivateVar(std::string name, Value initial) : name_(UPPER(name)) {
    variables()[name_].push_back(std::move(initial));
}

PrivateVar::~PrivateVar() {
    auto it = variables().find(name_);
    // Pops whatever is on top, so private variables of one name must end in reverse order of
    // creation.
    it->second.pop_back();
    if (it->second.empty()) variables().erase(it);
}

std::string READVAR() { return active().name; }
Value GETACTIVE() { return active().get; }

void set_active_input(std::string name, Value get) {
    active() = {std::move(name), std::move(get)};
}

}  // namespace gesterr
