/*
 * Answers settings from the environment, but only for names listed in one static table.
 */
#include "platform/rt/config.h"

#include <cstdlib>

namespace gesterr {

const std::vector<PlatformSetting>& platform_settings() {
    static const std::vector<PlatformSetting> table = {
        {"MORVANE_KEYS", "the terminal front end",
         "key script; selects the scripted front end"},
        {"MORVANE_SCREENS", "no screen dumps",
         "folder, existing and writable, where the scripted front end writes NNNN.bin and NNNN.txt at every wait for a key"},
        {"MORVANE_MACHINE", "host defaults", "machine profile file"},
    };
    return table;
}

std::optional<std::string> platform_setting(std::string_view name) {
    for (const auto& s : platform_settings())
        if (name == s.name) {
            // A variable that is present but blank gives an empty string, not nullopt. getenv gets
            // the table's name because a string_view need not end in a null byte.
            if (const char* v = std::getenv(s.name)) return std::string(v);
            return std::nullopt;
        }
    return std::nullopt;
}

}  // namespace gesterr
