// Host file access shared by the table, memo and index files: opening a
// regular file, positioned reads and writes retried on interruption, and the
// little-endian integers of their headers. Failures come back as Faults
// carrying the DOS error; nothing here throws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/db/dbf.h"

namespace gesterr::db {

// Opens a regular file read-only or read-write. Returns the descriptor, with
// the file's size in *size, or -1 with *fault set: an os fault with the DOS
// error (5 for a folder or a device).
int open_file(const std::string& host_path, bool read_only, std::uint64_t* size, Fault* fault);
// Reads exactly n bytes at offset `at`. Returns a null fault; an os fault
// with the DOS error when the host fails; a corrupt fault when the file
// ends first.
Fault read_at(int fd, void* to, std::size_t n, std::uint64_t at);
// Writes n bytes at offset `at`. Returns a null fault or an os fault with
// the DOS error (a write that makes no progress counts as a full disk).
Fault write_at(int fd, const void* from, std::size_t n, std::uint64_t at);
// An os fault for a host errno.
Fault os_fault(int err);

inline std::uint16_t get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline void put16(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace gesterr::db
