// The machine state of a probe test: each test starts on the machine a
// profile text lays out, with the DOS personality booted from it, and ends
// back on the host defaults, its hooks removed and the environment captured
// afresh.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/environment.h"
#include "platform/pc/machine.h"
#include "platform/rt/value.h"

namespace gesterr::probes::testing {

// Lays out the machine of `profile` and boots DOS on it.
inline void boot(std::string_view profile) {
    pc::boot_from_text(profile, "test");
    dos::boot(nullptr);
}

class MachineState : public ::testing::Test {
protected:
    void SetUp() override { boot(""); }
    void TearDown() override {
        for (int n : hooked_) pc::hook_interrupt(n, {});
        boot("");
    }
    // A service over interrupt n for the length of the test.
    void hook(int n, pc::InterruptHandler handler) {
        pc::hook_interrupt(n, std::move(handler));
        hooked_.push_back(n);
    }

private:
    std::vector<int> hooked_;
};

// Calls a native function with these arguments, up to three, so that a
// table can hold a call's argument list as data.
inline Value call(Value (*f)(std::initializer_list<Value>), const std::vector<Value>& a) {
    switch (a.size()) {
    case 0: return f({});
    case 1: return f({a[0]});
    case 2: return f({a[0], a[1]});
    case 3: return f({a[0], a[1], a[2]});
    default: ADD_FAILURE() << "at most three arguments"; return {};
    }
}

// A fresh register array, all NIL.
inline Value registers() { return Value::array_of(10); }

// A value as a test compares it: NIL, numbers in full, texts in quotes,
// .T. and .F., arrays as {a, b}; a reference shows what it holds.
inline std::string show(const Value& v) {
    switch (v.type()) {
    case 'U': return "NIL";
    case 'N': {
        std::string s = std::to_string(v.num());
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
    case 'C': return "\"" + v.text() + "\"";
    case 'L': return v.logical() ? ".T." : ".F.";
    case 'A': {
        std::string s = "{";
        for (std::size_t i = 1; i <= LEN(v); ++i) s += (i > 1 ? ", " : "") + show(v.at(i));
        return s + "}";
    }
    default: return std::string("<") + v.type() + ">";
    }
}

}  // namespace gesterr::probes::testing
