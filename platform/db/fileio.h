// Host file access shared by the table, memo and index files: opening a
// regular file with the DOS handle it takes, positioned reads and writes
// retried on interruption, and the little-endian integers of their headers.
// Failures come back as Faults carrying the DOS error; nothing here throws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos/files.h"

namespace gesterr::db {

// Why a file operation failed: a DOS error (open, lock, read, write) or a
// file whose content contradicts itself (corruption).
struct Fault {
    enum Kind { none, os, corrupt } kind = none;
    int dos_error = 0;  // for os: 2 missing, 5 refused, 32 locked by another...
    std::string detail;  // for corrupt: what was wrong, in English
    explicit operator bool() const { return kind != none; }
};

// An open host file and the DOS handle it holds, both given back when the
// object ends.
class File {
public:
    enum Mode { read_only, read_write, create };
    // Takes the lowest free DOS handle, then opens the file: an existing
    // regular file read-only or read-write, or with `create` read-write,
    // made when missing (not emptied). Returns the open file; an empty one
    // with *fault set: an os fault with DOS error 4 when the handle table is
    // full, the host's error, 5 for a folder or a device.
    static File open(const std::string& host_path, Mode mode, Fault* fault);

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The size the file had when it was opened.
    std::uint64_t size() const { return size_; }
    // Closes the file. Returns a null fault, or the host's error.
    Fault close();

private:
    dos::HeldHandle handle_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};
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
