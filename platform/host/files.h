// The host's files, folders and byte-range locks: the one way the platform
// reaches them. Every call on an open file goes through one seam, Files, one
// host call per operation where the host allows it: the host's own
// implementation by default, and in tests a double put in force as a whole
// (fail the Nth call, store half), which the work areas, the DOS file handles
// and the report all meet. Each call answers 0 or the DOS error its failure
// stands for (see errors.h); nothing here throws. Paths are host paths of
// any length: a path longer than the host's limit is opened relative to the
// folders on its way, each held open just for the walk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gesterr::host {

// What one open does with the file, and what it keeps the others from
// doing, in the terms of DOS's sharing modes. DOS's compatibility mode, and
// a shared open of a work area, deny nothing; an exclusive one denies both.
struct Sharing {
    bool reads = false;
    bool writes = false;
    bool denies_reads = false;
    bool denies_writes = false;
    // The open is about to empty the file: refused while any other open
    // uses it at all. It denies nothing afterwards.
    bool empties = false;
};

// How a file is opened.
struct Opening {
    bool reads = true;
    bool writes = false;
    bool create = false;    // made when missing (never emptied here)
    bool only_new = false;  // with create: refused (80) when the file exists
    // Any kind of file (a device, a named pipe, which then never blocks the
    // open); otherwise 5 for anything but a regular file. A folder is 5
    // either way.
    bool any_kind = false;
};

// What an open found.
struct Opened {
    int fd = -1;
    std::uint64_t size = 0;
    bool regular = true;  // a regular file, not a device or a pipe
};

class Files {
public:
    enum Mode { read_only, read_write, create };
    enum Hold { release, read_hold, write_hold };
    virtual ~Files() = default;

    // Opens `path` as `how` asks: *out the descriptor and what the open
    // found. A file opened for writing only is opened for reading too where
    // the host allows it, so that it can hold its sharing marks. 5 when it
    // is to be written and lacks its owner's write permission (DOS's
    // read-only attribute), whoever asks, unless this open made it.
    virtual int open(const std::string& path, const Opening& how, Opened* out) = 0;
    // Up to n bytes at `at`; *got below n only where the file ends.
    virtual int read_at(int fd, void* to, std::size_t n, std::uint64_t at, std::size_t* got) = 0;
    // n bytes at `at`; *put below n when the disk took no more.
    virtual int write_at(int fd, const void* from, std::size_t n, std::uint64_t at,
                         std::size_t* put) = 0;
    // At the descriptor's position, which moves past the bytes: up to n
    // bytes, *got 0 at the end; the bytes the host took, *put, with 29 (a
    // write fault) when it took none because the disk is full.
    virtual int read(int fd, void* to, std::size_t n, std::size_t* got) = 0;
    virtual int write(int fd, const void* from, std::size_t n, std::size_t* put) = 0;
    // Moves the position (origin 0 the start, 1 the position, 2 the end):
    // *at the new one. 25 before the start or on a device that cannot seek.
    virtual int seek(int fd, std::int64_t offset, int origin, std::int64_t* at) = 0;
    virtual int size(int fd, std::uint64_t* bytes) = 0;
    virtual int truncate(int fd, std::uint64_t bytes) = 0;
    // Takes off the file's write permissions (DOS's read-only attribute).
    virtual int make_read_only(int fd) = 0;
    // Takes a read hold (shared) or a write hold (exclusive) on `length`
    // bytes at `at`, or gives back (`release`) this open's hold there,
    // without waiting, as a POSIX byte-range lock of the open file
    // description: other programs and network file systems honour it, two
    // opens within one process meet each other's, and closing another
    // descriptor of the file keeps it. 33, a lock violation, when another
    // open holds a lock that conflicts. A write hold on a file open
    // read-only is a read hold refused while another open holds any lock
    // on those bytes.
    virtual int lock_range(int fd, std::uint64_t at, std::uint64_t length, Hold hold) = 0;
    // Marks this open's uses of the file and what it denies the others on
    // the open file description, then checks every other open of the file
    // against them: one scheme for every open of a file, whoever makes it
    // (a DOS handle, a table, a memo file, an index). 32, a sharing
    // violation, when another open denies a use of this one or uses what it
    // denies; the caller then closes the file, which gives back the marks.
    // Each use and each denial is a read lock on a marker byte of its own,
    // far past any data (2^62 and on: the writes, the reads, the denied
    // reads, the denied writes), so that the locks of the data below never
    // meet them. Two opens that conflict and are made at the same moment may
    // both be refused; both never stand. Another program's lock of the whole
    // file to its end covers the markers too: a write lock meets every open,
    // a read lock counts as one more reader. A file the host cannot lock is
    // shared freely: 0.
    virtual int share(int fd, const Sharing& how) = 0;
    virtual int close(int fd) = 0;
    // Maps the file's first `bytes` bytes for reading, more than it holds
    // if need be: *at their first byte. The map shows the file's bytes as
    // they are written, by this process or another; a byte past the file's
    // end is read only through read_mapped (signals.h). A seam that cannot
    // map answers 1 (invalid function), and the file is then read.
    virtual int map(int fd, std::uint64_t bytes, const void** at) {
        (void)fd, (void)bytes, (void)at;
        return 1;
    }
    virtual void unmap(const void* at, std::uint64_t bytes) { (void)at, (void)bytes; }
};

// The opening of a table, memo or index file in `mode`: a regular file,
// read-only, read-write, or read-write and made when missing.
Opening opening(Files::Mode mode);

// The seam in force, and the host's own implementation behind it.
Files& files();
Files& native_files();
// Puts `files` in force (null: the host's own) and returns the one it
// replaces. Files already open keep using the seam in force at each call.
Files* use_files(Files* files);

// What the host tells of a path, following links.
struct Status {
    bool folder = false;
    bool regular = false;
    bool read_only = false;     // the owner's write permission is missing
    std::uint64_t size = 0;
    long long modified = 0;     // seconds since 1970, UTC
};
// nullopt when nothing is there (or it cannot be reached); *error, when
// given, the DOS error of that.
std::optional<Status> status(const std::string& path, int* error = nullptr);
// Whether the path names something without following a last link: true
// for a dangling link.
bool exists_as_link(const std::string& path);
bool is_folder(const std::string& path);

// The names in a folder, "." and ".." included, in the host's order; empty
// when it cannot be read.
struct FolderEntry {
    std::string name;
    bool folder = false;  // known to be a folder (false: a file, or not known)
};
std::vector<FolderEntry> list_folder(const std::string& folder);

// Writes `bytes` through the seam into a new file of a unique name beside
// `path`, created by this process alone (a link of that name is not
// followed) with the mode a plain create gives, then renames it to `path`:
// whatever stood there (a link, a named pipe) is replaced, never followed
// nor opened. "" when done; else why not ("DOS error 29" when the seam
// refused, the host's reason when the rename did), and nothing is left
// beside `path`.
std::string replace_file(const std::string& path, std::string_view bytes);
// "" when `folder` is a folder this process may make files in; else the
// host's reason ("Not a directory" for a file).
std::string writable_folder(const std::string& folder);

// The process's current folder, whatever its length; "" when it cannot be
// read (removed, or a folder above it closed), with *why the host's reason.
std::string current_folder(std::string* why);

// Total and available bytes of the file system holding `folder`; nullopt
// when it cannot be measured.
struct Space {
    unsigned long long total, free;
};
std::optional<Space> disk_space(const std::string& folder);

}  // namespace gesterr::host
