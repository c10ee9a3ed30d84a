// Fuzz target: arbitrary text parsed as a key script. It either gives steps,
// each a key code within -65535 to 65535 or a wait, or is refused with a
// StartupError; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rt/config.h"
#include "platform/screen/scripted.h"

using namespace gesterr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto steps = screen::parse_key_script(text);
        // Each character, name or code gives at most one step.
        if (steps.size() > text.size()) __builtin_trap();
        for (const auto& s : steps)
            if (s.code < -65535 || s.code > 65535 || (s.wait && s.code != 0)) __builtin_trap();
    } catch (const StartupError& e) {
        if (e.message.rfind("MORVANE_KEYS: ", 0) != 0) __builtin_trap();
    }
    return 0;
}
