// Prints the README's two settings tables, the platform's environment
// variables and the machine profile's keys, from the tables that the code
// itself reads, so the README can be checked against them.
#include <cstdio>
#include <string>

#include "platform/pc/profile.h"
#include "platform/rt/config.h"

namespace {

// A table cell: "|" would end the cell early.
std::string cell(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) out += *p == '|' ? std::string("\\|") : std::string(1, *p);
    return out;
}

}  // namespace

int main() {
    std::puts("| Variable | Meaning | When unset |");
    std::puts("|---|---|---|");
    for (const auto& s : gesterr::platform_settings())
        std::printf("| `%s` | %s | %s |\n", s.name, cell(s.help).c_str(), cell(s.fallback).c_str());
    std::puts("");
    std::puts("| Section | Key | Default | Allowed | Meaning |");
    std::puts("|---|---|---|---|---|");
    for (const auto& k : gesterr::pc::profile_keys())
        std::printf("| [%s] | `%s` | %s | %s | %s |\n", k.section, k.name, cell(k.fallback).c_str(),
                    cell(k.allowed).c_str(), cell(k.help).c_str());
    return 0;
}
