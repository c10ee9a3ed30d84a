// The virtual PC's 1 MiB real-mode memory image: BIOS data area, video
// memory, ROM. Addresses wrap at 1 MiB as on an 8086, so no access is ever
// out of bounds.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gesterr::pc {

inline constexpr std::size_t kMemorySize = 1u << 20;

// The whole image; physical address = segment * 16 + offset. It comes
// zeroed from the system, untouched until first written.
std::uint8_t* memory();
// Sets every byte of the image to zero: nothing to do before its first use.
void clear_memory();

inline std::uint32_t physical(std::uint16_t segment, std::uint16_t offset) {
    return ((static_cast<std::uint32_t>(segment) << 4) + offset) & (kMemorySize - 1);
}

// Bytes, and words low byte first, at segment:offset. A word's second byte
// at offset FFFFh is offset 0 of the same segment, as an 8086 reads it.
std::uint8_t peek(std::uint16_t segment, std::uint16_t offset);
void poke(std::uint8_t value, std::uint16_t segment, std::uint16_t offset);
std::uint16_t peek_word(std::uint16_t segment, std::uint16_t offset);
void poke_word(std::uint16_t value, std::uint16_t segment, std::uint16_t offset);

// Segment of text-mode video memory: B800h, or B000h on a monochrome machine.
std::uint16_t video_segment();
void set_video_segment(std::uint16_t segment);

}  // namespace gesterr::pc
