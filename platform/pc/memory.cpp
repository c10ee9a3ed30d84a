/*
 * Keeps the machine's memory as one lazily allocated heap block: word access goes through the byte
 * functions and these through memory(), so even a first peek may allocate.
 */
#include "platform/pc/memory.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace gesterr::pc {
namespace {
std::uint16_t g_video_segment = 0xB800;

struct Free {
    // Memory from calloc must go back through free; the default delete[] would be undefined
    // behaviour.
    void operator()(std::uint8_t* p) const { std::free(p); }
};
// Null until first used. calloc takes a block this large as fresh pages from
// the system, zero already: none is written, or even touched, until used.
std::unique_ptr<std::uint8_t[], Free> g_image;
}  // namespace

std::uint8_t* memory() {
    if (!g_image) {
        g_image.reset(static_cast<std::uint8_t*>(std::calloc(kMemorySize, 1)));
        // The pointer is still null here, so a later call tries the allocation again.
        if (!g_image) throw std::bad_alloc();
    }
    return g_image.get();
}

void clear_memory() {
    // Zeroed in place, so pointers already taken from memory() stay valid.
    if (g_image) std::memset(g_image.get(), 0, kMemorySize);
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

// Storing 0720h at B800:0000 puts 20h at B8000h and 07h at B8001h.
void poke_word(std::uint16_t value, std::uint16_t segment, std::uint16_t offset) {
    poke(static_cast<std::uint8_t>(value), segment, offset);
    poke(static_cast<std::uint8_t>(value >> 8), segment, static_cast<std::uint16_t>(offset + 1));
}

std::uint16_t video_segment() { return g_video_segment; }

// Records the segment only; no bytes of the image move.
void set_video_segment(std::uint16_t segment) { g_video_segment = segment; }

}  // namespace gesterr::pc
