#include "platform/dos/environment.h"

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <optional>

#include "platform/dos/dos.h"
#include "platform/pc/profile.h"
#include "platform/rt/cp437.h"

extern char** environ;

namespace gesterr::dos {
namespace {

struct Process {
    std::string program;  // host path of the executable
    std::vector<std::string> environment;
};

// The executable: the kernel's link when there is one, else argv[0] made
// absolute (a bare name is not searched for: "" then).
std::string executable(const char* argv0) {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
    if (!argv0 || std::string_view(argv0).find('/') == std::string_view::npos) return "";
    if (realpath(argv0, buffer)) return buffer;
    return "";
}

std::optional<Process>& process() {
    static std::optional<Process> p;
    return p;
}

const Process& captured() {
    if (!process()) capture_process(nullptr);
    return *process();
}

}  // namespace

void capture_process(const char* argv0) {
    Process p;
    p.program = executable(argv0);
    for (char** e = environ; e && *e; ++e) p.environment.push_back(cp437::from_host(*e));
    process() = std::move(p);
}

const std::vector<std::string>& environment() { return captured().environment; }

void set_environment(std::vector<std::string> strings) {
    captured();
    process()->environment = std::move(strings);
}

void set_program(std::string host_path) {
    captured();
    process()->program = std::move(host_path);
}

std::string program_path() {
    const std::string& program = captured().program;
    return program.empty() ? "" : cp437::from_host(dos_path(program));
}

}  // namespace gesterr::dos

namespace gesterr {

std::string NETNAME() { return pc::profile().netname; }

std::string VERSION() { return "Morvane 5.2 (gesterr 1.0)"; }

double MEMORY(int n) {
    const auto& figures = pc::profile().memory;
    auto it = figures.find(n);
    return it == figures.end() ? 0 : static_cast<double>(it->second);
}

}  // namespace gesterr
