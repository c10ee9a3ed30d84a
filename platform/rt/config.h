// The platform's own settings, read from the environment at start-up. Each
// is declared once in the table of config.cpp with its default and a one-line
// help; the README's table is made from the same facts.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gesterr {

struct PlatformSetting {
    const char* name;     // environment variable
    const char* fallback; // meaning when unset
    const char* help;
};

const std::vector<PlatformSetting>& platform_settings();

// The setting's value from the environment; empty when unset. Only declared
// names may be asked for.
std::optional<std::string> platform_setting(std::string_view name);

// A bad platform setting or machine profile: the start-up code prints the
// message (file, line and cause) on standard error and ends with exit code 2.
struct StartupError {
    std::string message;
};

}  // namespace gesterr
