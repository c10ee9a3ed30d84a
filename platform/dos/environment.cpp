/*
 * Keeps one record per process of the executable's host path and the environment strings, and
 * answers from it. Readers and setters first go through captured(), which fills the record if
 * nothing has yet; a later capture_process() replaces whatever the setters stored. NETNAME and
 * MEMORY read the PC profile instead.
 */
#include "platform/dos/environment.h"

#include <optional>

#include "platform/dos/dos.h"
#include "platform/host/process.h"
#include "platform/pc/profile.h"
#include "platform/rt/cp437.h"

namespace gesterr::dos {
namespace {

struct Process {
    std::string program;  // host path of the executable
    std::vector<std::string> environment;
};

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
    p.program = host::executable(argv0);
    for (const std::string& e : host::environment()) p.environment.push_back(cp437::from_host(e));
    process() = std::move(p);
}

const std::vector<std::string>& environment() { return captured().environment; }

void set_environment(std::vector<std::string> strings) {
    // Called only for its effect: dereferencing the optional below while it is still empty would
    // be undefined.
    captured();
    process()->environment = std::move(strings);
}

void set_program(std::string host_path) {
    captured();
    process()->program = std::move(host_path);
}

std::string program_path() {
    const std::string& program = captured().program;
    // Converted at each call, not at capture, so the answer follows the current drive mappings.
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
