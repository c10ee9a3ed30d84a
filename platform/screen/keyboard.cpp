#include "platform/screen/keyboard.h"

#include <deque>
#include <map>

#include "platform/pc/facts.h"
#include "platform/pc/memory.h"
#include "platform/rt/ending.h"
#include "platform/rt/error.h"
#include "platform/rt/frames.h"
#include "platform/rt/settings.h"
#include "platform/screen/frontend.h"

namespace gesterr {
namespace {

struct Keyboard {
    std::deque<screen::KeyEvent> buffer;
    int last = 0;
    std::map<int, Value> bound;
};

Keyboard& keyboard() {
    static Keyboard k;
    return k;
}

std::size_t typeahead_size() {
    double n = SET(_SET_TYPEAHEAD).num();
    return n < 1 ? 1 : static_cast<std::size_t>(n);
}

// A key that the front end hands over was typed: as the BIOS keyboard
// handler does when the Insert key goes down, before any program reads the
// key, Insert flips the Insert toggle of the shift-state byte.
screen::KeyEvent typed(screen::KeyEvent key) {
    if (key.code == K_INS) {
        auto state = pc::peek(pc::kBiosDataSegment, pc::bda::kShiftState);
        pc::poke(static_cast<std::uint8_t>(state ^ pc::shift::kInsert), pc::kBiosDataSegment, pc::bda::kShiftState);
    }
    return key;
}

// The cancel key while cancel is on ends the program as the run time does.
int deliver(const screen::KeyEvent& key) {
    if (key.cancel && SETCANCEL())
        throw UnhandledError{"Cancelled at: " + PROCNAME(0) + " (" + std::to_string(PROCLINE(0)) + ")"};
    keyboard().last = key.code;
    return key.code;
}

// A wait for a key is where the program's end asked from outside takes
// effect. Under a hold (the error dialog, the report) no key is read any
// more, typed ahead or not: true, and the caller returns 0 at once.
bool ending_pending() {
    ending::poll();
    return ending::pending() != 0;
}

}  // namespace

int INKEY() {
    if (ending_pending()) return 0;
    auto& k = keyboard();
    if (k.buffer.empty()) {
        if (auto key = screen::frontend().wait_key(0.0)) k.buffer.push_back(typed(*key));
    }
    if (k.buffer.empty()) return 0;
    auto key = k.buffer.front();
    k.buffer.pop_front();
    return deliver(key);
}

int INKEY(double seconds) {
    if (ending_pending()) return 0;
    auto& k = keyboard();
    if (k.buffer.empty()) {
        auto key = screen::frontend().wait_key(seconds > 0 ? std::optional<double>(seconds)
                                                           : std::nullopt);
        // The wait ended on a signal: acted on now, or left to the holder.
        if (ending_pending()) return 0;
        if (!key) return 0;
        k.buffer.push_back(typed(*key));
    }
    auto key = k.buffer.front();
    k.buffer.pop_front();
    return deliver(key);
}

int LASTKEY() { return keyboard().last; }

Value SETKEY(int key) {
    auto& b = keyboard().bound;
    auto it = b.find(key);
    return it == b.end() ? Value() : it->second;
}

Value SETKEY(int key, Value block) {
    Value previous = SETKEY(key);
    if (block.is_block())
        keyboard().bound[key] = block;
    else
        keyboard().bound.erase(key);
    return previous;
}

void KEYBOARD_PUSH(int key) {
    auto& k = keyboard();
    if (k.buffer.size() < typeahead_size()) k.buffer.push_back({key, false});
}

}  // namespace gesterr

namespace gesterr::screen {

void reset_keyboard() {
    auto& k = keyboard();
    k.buffer.clear();
    k.last = 0;
    k.bound.clear();
}

}  // namespace gesterr::screen
