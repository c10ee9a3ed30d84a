/*
 * Holds the run time's settings as two parallel arrays: a constant table of names, defaults and
 * bounds, and the current values, copied from it on first use. Every change goes through the
 * two-argument SET, which checks the value against the table, so a setting keeps the kind of its
 * default. The century functions keep no state of their own; they read and rewrite the date
 * format.
 */
#include "platform/rt/settings.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace gesterr {
namespace {

struct SettingDecl {
    const char* name;
    Value start;  // start-up default; its kind is the setting's kind
    double low = -1e300, high = 1e300;  // bounds of a numeric setting
};

// The start-up defaults of the run time.
const std::array<SettingDecl, _SET_COUNT>& declarations() {
    // Entries stand in the order of SetNumber, since setting n is found at index n - 1.
    static const std::array<SettingDecl, _SET_COUNT> table = {{
        {"EXACT", false},        {"FIXED", false},      {"DECIMALS", 2, 0, 15},
        {"DATEFORMAT", "mm/dd/yy"}, {"EPOCH", 1900, 100, 9999},    {"PATH", ""},
        {"DEFAULT", ""},         {"EXCLUSIVE", true},   {"SOFTSEEK", false},
        {"UNIQUE", false},       {"DELETED", false},    {"CANCEL", true},
        {"DEBUG", false},        {"TYPEAHEAD", 50, 0, 4096},     {"COLOR", "W/N,N/W,N,N,N/W"},
        {"CURSOR", 1, 0, 4},           {"CONSOLE", true},     {"ALTERNATE", false},
        {"ALTFILE", ""},         {"DEVICE", "SCREEN"},  {"EXTRA", false},
        {"EXTRAFILE", ""},       {"PRINTER", false},    {"PRINTFILE", ""},
        {"MARGIN", 0, 0, 255},           {"BELL", false},       {"CONFIRM", false},
        {"ESCAPE", true},        {"INSERT", false},     {"EXIT", false},
        {"INTENSITY", true},     {"SCOREBOARD", true},  {"DELIMITERS", false},
        {"DELIMCHARS", "::"},    {"WRAP", false},       {"MESSAGE", 0, 0, 255},
        {"MCENTER", false},
    }};
    return table;
}

std::array<Value, _SET_COUNT>& current() {
    static std::array<Value, _SET_COUNT> values = [] {
        std::array<Value, _SET_COUNT> v;
        for (int i = 0; i < _SET_COUNT; ++i) v[i] = declarations()[i].start;
        return v;
    }();
    return values;
}

bool in_range(int n) { return n >= 1 && n <= _SET_COUNT; }

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

Value SET(int n) { return setting(n); }

const Value& setting(int n) {
    // Gives calls with a number out of range something lasting to refer to.
    static const Value nil;
    return in_range(n) ? current()[n - 1] : nil;
}

Value SET(int n, Value value) {
    if (!in_range(n)) return {};
    const SettingDecl& decl = declarations()[n - 1];
    // Copied before the assignment below, which would otherwise overwrite the value to be
    // returned.
    Value previous = current()[n - 1];
    const Value& v = value.deref();
    if (v.type() != decl.start.type()) return previous;
    // Numbers are clamped rather than refused: DECIMALS set to 20 becomes 15.
    current()[n - 1] = v.is_number() ? Value(std::clamp(v.num(), decl.low, decl.high)) : v;
    return previous;
}

std::string set_name(int n) { return in_range(n) ? declarations()[n - 1].name : ""; }

bool SETCANCEL() { return SET(_SET_CANCEL).logical(); }

bool SETCANCEL(bool on) { return SET(_SET_CANCEL, on).logical(); }

bool __SETCENTU() { return lower(SET(_SET_DATEFORMAT).text()).find("yyyy") != std::string::npos; }

bool __SETCENTU(bool on) {
    bool was = __SETCENTU();
    std::string format = SET(_SET_DATEFORMAT).text();
    // Folding case keeps the length, so a position found in the folded copy is valid in the format
    // itself.
    std::string folded = lower(format);
    auto at = folded.find("yy");
    if (on && !was && at != std::string::npos) {
        // Doubles the run with its own letters, so its case is kept: "mm/dd/yy" has it at 6 and
        // becomes "mm/dd/yyyy", "YY" becomes "YYYY".
        format.insert(at, format.substr(at, 2));
    } else if (!on && was) {
        // Dropping two of the four letters leaves "yy" in the same place.
        format.erase(folded.find("yyyy"), 2);
    }
    SET(_SET_DATEFORMAT, format);
    return was;
}

void reset_settings() {
    for (int i = 0; i < _SET_COUNT; ++i) current()[i] = declarations()[i].start;
}

}  // namespace gesterr
