/*
 * Asks the kernel and the C library afresh at each call and keeps no state between calls.
 */
#include "platform/host/process.h"

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <string_view>

extern char** environ;

namespace gesterr::host {

std::string executable(const char* argv0) {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the count n bounds the string.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
    // realpath would resolve a bare name against the current folder, whatever PATH says.
    if (!argv0 || std::string_view(argv0).find('/') == std::string_view::npos) return "";
    if (::realpath(argv0, buffer)) return buffer;
    return "";
}

std::vector<std::string> environment() {
    std::vector<std::string> strings;
    for (char** e = environ; e && *e; ++e) strings.emplace_back(*e);
    return strings;
}

}  // namespace gesterr::host
