// Host file access of the table, memo and index files, through the host
// room's seam (platform/host/files.h), one call per operation (never per
// byte). File holds an open host file and its DOS handle on top of it, and
// the little-endian integers of the headers are read and written here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/db/errors.h"
#include "platform/dos/files.h"
#include "platform/host/files.h"

namespace gesterr::db {

// The host's file calls (see host::Files): its modes and holds name the
// opens and locks of the tables.
using HostFiles = host::Files;

// The one way a failure leaves the table, memo and index code: thrown, and
// turned into the run-time error by the work areas.
struct Failure {
    int subcode;         // EDB_OPEN, EDB_CREATE, EDB_READ, EDB_WRITE or EDB_CORRUPTION
    int dos_error;       // the DOS error (dos::kTooManyOpenFiles, dos::kWriteFault...); 0 for a corruption
    std::string file;    // the file's DOS name, for the error object
    std::string detail;  // for a corruption: what was wrong, in English
    bool rebuild = false;  // a corruption of an index that a rebuild mends
    // An open of a file of another format (a DBF version byte other than
    // 03h and 83h, a memo file of other blocks): `detail` names it, and no
    // retry or default can change that.
    bool unsupported = false;
};

class File;

// Every lock of a table or an index lies at a byte offset: an open's lock on
// the bytes below kRangeLocks (a table's data and an index's pages, which a
// program that locks the whole file also covers), the record locks of a
// table from kRangeLocks on.
constexpr std::uint64_t kRangeLocks = 1000000000;

// A read-only map of a file's first bytes (see host::Files::map), given back
// when the object ends; empty where the seam cannot map.
class FileMap {
public:
    FileMap() = default;
    ~FileMap();
    FileMap(FileMap&& other) noexcept;
    FileMap& operator=(FileMap&& other) noexcept;

    explicit operator bool() const { return at_ != nullptr; }
    std::uint64_t size() const { return bytes_; }
    // Copies n bytes at offset `at` (within size()); false when the file
    // no longer holds the page they start or end in: it was cut short by a
    // program that ignored its lock. (Bytes past a cut within its last page
    // read as zeros.)
    bool read(void* to, std::uint64_t at, std::size_t n) const;
    // Asks the processor to bring the cache line at `at` (within size())
    // in; never faults.
    void read_ahead(std::uint64_t at) const { __builtin_prefetch(at_ + at); }

private:
    friend class File;
    HostFiles* files_ = nullptr;  // the seam that made the map
    const char* at_ = nullptr;
    std::uint64_t bytes_ = 0;
};

// An open host file and the DOS handle it holds, both given back when the
// object ends. Every failure throws a Failure naming the file.
class File {
public:
    // Takes the lowest free DOS handle, then opens the file as
    // host::Files::open does for a regular file and marks its uses (reading;
    // writing too unless `read_only`), denying nothing, or every other open
    // when `deny_all` (see host::Files::share: one mark and one check, however many there
    // are). Throws EDB_OPEN (EDB_CREATE with `create`) with DOS error 4 when
    // the handle table is full, 32 when another open denies a use of this
    // one or, with `deny_all`, uses the file at all, or the host's error.
    static File open(const std::string& host_path, HostFiles::Mode mode, bool deny_all = false);

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    // The size the open found. Another process may grow the file after it,
    // until this one's marks or locks keep it out: a file shared with
    // writers is measured again (size_now) under the lock that guards it.
    std::uint64_t size_at_open() const { return size_at_open_; }
    // The file's size now. Throws EDB_READ.
    std::uint64_t size_now() const;

    // Reads up to n bytes at offset `at`: returns the bytes read, fewer than
    // n where the file ends. Throws EDB_READ.
    std::size_t read(void* to, std::size_t n, std::uint64_t at) const;
    // Writes n bytes at offset `at`. Throws EDB_WRITE, with DOS error 29 (a
    // write fault) when the disk takes fewer bytes.
    void write(const void* from, std::size_t n, std::uint64_t at) const;
    // Maps the file's first `bytes` bytes; an empty map when the seam
    // cannot.
    FileMap map(std::uint64_t bytes) const;
    // Empties a file being made. Throws EDB_CREATE.
    void empty() const;
    // Takes the open's lock, `how` a read or a write hold on the bytes
    // below kRangeLocks: a shared or an exclusive open, which meets a lock
    // that another program takes on the whole file (an exclusive open also
    // denies all at its open, which meets those locks: on a file opened
    // read-only, its hold is a read hold). Throws `subcode` (the open's or the
    // create's), with 32, a sharing violation, when another open holds a
    // lock that conflicts.
    void lock(HostFiles::Hold how, int subcode) const;
    // Takes or gives back a hold on a byte range: false when it cannot be
    // had.
    bool lock_range(std::uint64_t at, std::uint64_t length, HostFiles::Hold hold) const;
    // The same, trying again for about a second while another open holds a
    // lock that conflicts; throws `subcode` with DOS error 33 when it never
    // could.
    void lock_range_waiting(std::uint64_t at, std::uint64_t length, HostFiles::Hold hold, int subcode) const;
    const std::string& host_path() const { return path_; }
    // Closes the file. Throws EDB_WRITE when the host reports a failure.
    void close();
    // Throws EDB_CORRUPTION for this file.
    [[noreturn]] void corrupt(std::string what) const;
    // The same for an index whose pages no longer match its table: one
    // that a rebuild mends.
    [[noreturn]] void must_rebuild(std::string what) const;
    [[noreturn]] void fail(int subcode, int dos_error) const;
    // Throws EDB_OPEN for a file of a format not supported, `what` naming it.
    [[noreturn]] void unsupported(std::string what) const;

private:
    dos::HeldHandle handle_;
    int fd_ = -1;
    std::uint64_t size_at_open_ = 0;
    bool writes_ = false;  // opened for writing
    std::string path_;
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
