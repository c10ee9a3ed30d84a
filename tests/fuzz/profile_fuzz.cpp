// Fuzz target: arbitrary text parsed as a machine profile. A profile either
// parses, every value in its declared range, or is refused with a
// StartupError naming the file and line; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/pc/profile.h"
#include "platform/rt/config.h"

using namespace gesterr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        pc::Profile p = pc::parse_profile(text, "FUZZ.PROFILE");
        for (const auto& m : p.memory_bytes)
            if (m.address + m.bytes.size() > 0x100000) __builtin_trap();
        for (const auto& c : p.cmos_bytes)
            if (c.index < 0 || c.index + c.bytes.size() > 128) __builtin_trap();
        if (p.files < 8 || p.files > 255 || !p.drives.contains(p.current)) __builtin_trap();
    } catch (const StartupError& e) {
        if (e.message.rfind("FUZZ.PROFILE:", 0) != 0) __builtin_trap();
    }
    return 0;
}
