// Host file access of the table, memo and index files. Every host call they
// make goes through one seam, HostFiles, one call per operation (never per
// byte): the host's own implementation by default, and in tests one that
// fails a chosen call. File holds an open host file and its DOS handle on
// top of it, and the little-endian integers of the headers are read and
// written here. Failures come back as Faults carrying the DOS error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos/files.h"

namespace gesterr::db {

// The host's file calls. Each returns 0, or the DOS error of its failure.
class HostFiles {
public:
    enum Mode { read_only, read_write, create };
    enum Lock { shared, exclusive };
    virtual ~HostFiles() = default;
    // An existing regular file read-only or read-write, or with `create`
    // read-write, made when missing (not emptied): *fd its descriptor. 5 for
    // a folder, a device or a named pipe (which never blocks the open).
    virtual int open(const std::string& path, Mode mode, int* fd) = 0;
    // Up to n bytes at `at`; *got below n only where the file ends.
    virtual int read_at(int fd, void* to, std::size_t n, std::uint64_t at, std::size_t* got) = 0;
    // n bytes at `at`; *put below n when the disk took no more.
    virtual int write_at(int fd, const void* from, std::size_t n, std::uint64_t at,
                         std::size_t* put) = 0;
    virtual int size(int fd, std::uint64_t* bytes) = 0;
    virtual int truncate(int fd, std::uint64_t bytes) = 0;
    // Takes the lock of the whole file without waiting: 32, a sharing
    // violation, when another open holds one that conflicts.
    virtual int lock(int fd, Lock how) = 0;
    virtual int close(int fd) = 0;
};

// The seam in force, and the host's own implementation behind it.
HostFiles& host_files();
HostFiles& native_host_files();
// Puts `files` in force (null: the host's own) and returns the one it
// replaces. Files already open keep using the seam in force at each call.
HostFiles* use_host_files(HostFiles* files);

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
    // Takes the lowest free DOS handle, then opens the file as
    // HostFiles::open does. Returns the open file; an empty one with *fault
    // set: an os fault with DOS error 4 when the handle table is full, or the
    // host's error.
    static File open(const std::string& host_path, HostFiles::Mode mode, Fault* fault);

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    explicit operator bool() const { return fd_ >= 0; }
    // The size the file had when it was opened.
    std::uint64_t size() const { return size_; }

    // Reads exactly n bytes at offset `at`. Returns a null fault; an os fault
    // with the DOS error when the host fails; a corrupt fault when the file
    // ends first.
    Fault read(void* to, std::size_t n, std::uint64_t at) const;
    // Writes n bytes at offset `at`. Returns a null fault or an os fault with
    // the DOS error (a write that stores fewer bytes is a write fault, 29).
    Fault write(const void* from, std::size_t n, std::uint64_t at) const;
    Fault truncate(std::uint64_t bytes) const;
    Fault lock(HostFiles::Lock how) const;
    // Closes the file. Returns a null fault, or the host's error.
    Fault close();

private:
    dos::HeldHandle handle_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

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
