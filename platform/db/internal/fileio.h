// Host file access of the table, memo and index files. Every host call they
// make goes through one seam, HostFiles, one call per operation (never per
// byte): the host's own implementation by default, and in tests one that
// fails a chosen call. File holds an open host file and its DOS handle on
// top of it, and the little-endian integers of the headers are read and
// written here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos/files.h"
#include "platform/dos/sharing.h"

namespace gesterr::db {

// The host's file calls. Each returns 0, or the DOS error of its failure.
class HostFiles {
public:
    enum Mode { read_only, read_write, create };
    virtual ~HostFiles() = default;
    // An existing regular file read-only or read-write, or with `create`
    // read-write, made when missing (not emptied): *fd its descriptor, *size
    // its size as the open found it. 5 for a folder, a device or a named pipe
    // (which never blocks the open).
    virtual int open(const std::string& path, Mode mode, int* fd, std::uint64_t* size) = 0;
    // Up to n bytes at `at`; *got below n only where the file ends.
    virtual int read_at(int fd, void* to, std::size_t n, std::uint64_t at, std::size_t* got) = 0;
    // n bytes at `at`; *put below n when the disk took no more.
    virtual int write_at(int fd, const void* from, std::size_t n, std::uint64_t at,
                         std::size_t* put) = 0;
    virtual int size(int fd, std::uint64_t* bytes) = 0;
    virtual int truncate(int fd, std::uint64_t bytes) = 0;
    // Takes a read hold (shared) or a write hold (exclusive) on `length`
    // bytes at `at`, or gives back (`release`) this open's hold there,
    // without waiting, as a POSIX byte-range lock of the open file
    // description: other programs and network file systems honour it, two
    // opens within one process meet each other's, and closing another
    // descriptor of the file keeps it. 33, a lock violation, when another
    // open holds a lock that conflicts. A write hold on a file open
    // read-only is a read hold refused while another open holds any lock
    // on those bytes.
    enum Hold { release, read_hold, write_hold };
    virtual int lock_range(int fd, std::uint64_t at, std::uint64_t length, Hold hold) = 0;
    // Marks this open's uses of the file and what it denies the others, and
    // checks them against every other open of the file, the run time's
    // FOPEN handles included, as dos::share does: one scheme for every open
    // of a file; closing the file gives them back. 32, a sharing violation,
    // on a conflict, after which the caller closes the file.
    virtual int share(int fd, const dos::Sharing& how) = 0;
    virtual int close(int fd) = 0;
    // Maps the file's first `bytes` bytes for reading, more than it holds
    // if need be: *at their first byte. The map shows the file's bytes as
    // they are written, by this process or another, and a byte past the
    // file's end must not be read. Returns 0 or the DOS error; a seam that
    // cannot map answers 1 (invalid function), and the file is then read.
    virtual int map(int fd, std::uint64_t bytes, const void** at) {
        (void)fd, (void)bytes, (void)at;
        return 1;
    }
    virtual void unmap(const void* at, std::uint64_t bytes) { (void)at, (void)bytes; }
};

// The seam in force, and the host's own implementation behind it.
HostFiles& host_files();
HostFiles& native_host_files();
// Puts `files` in force (null: the host's own) and returns the one it
// replaces. Files already open keep using the seam in force at each call.
HostFiles* use_host_files(HostFiles* files);

// The subcodes of the DBFNTX subsystem's errors, the SUBCODE of every error
// that the work areas raise.
namespace subcodes {
enum DbfntxSubcode {
    EDB_OPEN = 1001,        // open error; also a work area not in use, no free area
    EDB_NOALIAS = 1002,
    EDB_CREATE = 1004,      // create error; also a key expression that cannot be evaluated
    EDB_RELATION = 1006,    // a relation that leads back to its own area
    EDB_FIELDNUMBER = 1009,
    EDB_READ = 1010,
    EDB_WRITE = 1011,       // write error; also an alias already in use
    EDB_CORRUPTION = 1012,
    EDB_STRUCTURE = 1014,
    EDB_DRIVER = 1015,
    EDB_DATATYPE = 1020,
    EDB_DATAWIDTH = 1021,
    EDB_UNLOCKED = 1022,    // a change to a shared table without its lock
    EDB_READONLY = 1025,
    EDB_NOORDER = 1201,
};
}  // namespace subcodes
using namespace subcodes;

// The one way a failure leaves the table, memo and index code: thrown, and
// turned into the run-time error by the work areas.
struct Failure {
    int subcode;         // EDB_OPEN, EDB_CREATE, EDB_READ, EDB_WRITE or EDB_CORRUPTION
    int dos_error;       // the DOS error (4 no handle left, 29 write fault...); 0 for a corruption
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

// A read-only map of a file's first bytes (see HostFiles::map), given back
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
    // HostFiles::open does and marks its uses (reading; writing too unless
    // `read_only`), denying nothing, or every other open when `deny_all`
    // (see HostFiles::share: one mark and one check, however many there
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
