// The I/O ports of the virtual PC: the devices' reads and writes by port
// number; a port that no device holds reads 0 and ignores writes.
#include <unordered_map>

#include "platform/pc/machine.h"

namespace gesterr::pc {
namespace {

// Function-local, so that a device installed while other modules start up
// finds the table built.
std::unordered_map<std::uint16_t, Port>& ports() {
    static std::unordered_map<std::uint16_t, Port> table;
    return table;
}

}  // namespace

void install_port(std::uint16_t port, Port device) { ports()[port] = std::move(device); }

std::uint8_t inp(std::uint16_t port) {
    auto it = ports().find(port);
    return it != ports().end() && it->second.read ? it->second.read() : 0;
}

void outp(std::uint16_t port, std::uint8_t value) {
    if (auto it = ports().find(port); it != ports().end() && it->second.write) it->second.write(value);
}

}  // namespace gesterr::pc
