#include "platform/pc/memory.h"

#include <vector>

namespace gesterr::pc {
namespace {
std::uint16_t g_video_segment = 0xB800;
}

std::uint8_t* memory() {
    static std::vector<std::uint8_t> image(kMemorySize, 0);
    return image.data();
}

std::uint8_t peek(std::uint16_t segment, std::uint16_t offset) {
    return memory()[physical(segment, offset)];
}

void poke(std::uint8_t value, std::uint16_t segment, std::uint16_t offset) {
    memory()[physical(segment, offset)] = value;
}

std::uint16_t peek_word(std::uint16_t segment, std::uint16_t offset) {
    return static_cast<std::uint16_t>(peek(segment, offset) |
                                      peek(segment, static_cast<std::uint16_t>(offset + 1)) << 8);
}

void poke_word(std::uint16_t value, std::uint16_t segment, std::uint16_t offset) {
    poke(static_cast<std::uint8_t>(value), segment, offset);
    poke(static_cast<std::uint8_t>(value >> 8), segment, static_cast<std::uint16_t>(offset + 1));
}

std::uint16_t video_segment() { return g_video_segment; }

void set_video_segment(std::uint16_t segment) { g_video_segment = segment; }

}  // namespace gesterr::pc
