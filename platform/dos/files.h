// The run time's file services over the DOS handle table. The table has
// `files` entries (40 by default): 0 to 4 are the standard devices (input,
// output, error on the host's own; auxiliary and printer on the null
// device), so the first free handle is 5, and every open takes the lowest
// free one. "\NUL" is the null device: it takes a handle and no host file.
// FOPEN, FCREATE, FREAD, FWRITE, FSEEK and FCLOSE first set the last file
// error (FERROR) to 0, then to the DOS error number of a failure; FILE and
// DIRECTORY leave it alone. Nothing here throws. Path texts are code page
// 437 DOS paths (see host_path in dos.h); file names keep the host's bytes.
#pragma once
#include <string>
#include <string_view>

#include "../rt/value.h"

namespace gesterr {

// True when a file (not a folder) matches: a name, or a pattern with "*" and
// "?" in its last component (hidden host files, those starting with ".",
// aside). False for a bad path.
bool FILE(std::string_view path);

// Opens an existing file. Mode: bits 0-2 access (0 read, 1 write, 2 both);
// bits 4-6 sharing (00h compatibility, which denies nothing, as deny none;
// 10h exclusive, deny all; 20h deny write; 30h deny read; 40h deny none),
// enforced between handles, between processes, and against the work areas'
// opens of the same file.
// Returns the handle (the lowest free, 5 or above) or -1 with FERROR: 2 no
// such file, 3 no such folder or a bad name, 4 the table is full, 5 a folder,
// a read-only file opened for writing or a refusal of the host, 12 a bad
// mode, 15 an unmapped drive, 32 a sharing conflict.
int FOPEN(std::string_view path, int mode = 0);

// Creates a file, or empties an existing one, and opens it for reading and
// writing. Attribute: 0 normal, bit 0 read-only (the host file loses its
// write permissions, the handle still writes), bits 1, 2 and 5 (hidden,
// system, archive) have no host form and are ignored. Returns the handle or
// -1 with FERROR: 3, 4, 15 as FOPEN; 5 for a folder, a read-only file, a
// refusal of the host, or the volume or folder attribute (08h, 10h); 32
// when another open of the file, a handle or a work area's, uses it: an
// open file is never emptied.
int FCREATE(std::string_view path, int attribute = 0);

// Reads up to `bytes` bytes (fewer at the end of the file). Returns them; ""
// with FERROR 6 for a handle that is not open, 5 for one open for writing
// only, or the host's error.
std::string FREAD(int handle, int bytes);

// Writes `data`, or its first `bytes` bytes. Returns the count written. A
// disk that fills up during the write (ENOSPC, EDQUOT, or EFBIG past the
// host's file-size limit) stores fewer bytes and leaves FERROR at 0, as DOS
// does; when it stores none, FERROR is 29 (write fault). Other failures
// return 0 with FERROR (6 not open, 5 open for reading only, the host's
// error). Writing 0 bytes cuts the file at the current position, as DOS
// does.
int FWRITE(int handle, std::string_view data);
int FWRITE(int handle, std::string_view data, int bytes);

// Moves the file position: origin 0 from the start, 1 from the current
// position, 2 from the end. Returns the new position; -1 with FERROR 6 (not
// open), 1 (origin outside 0 to 2) or 25 (before the start, or a device
// that cannot seek). The null device stays at 0.
long FSEEK(int handle, long offset, int origin = 0);

// Closes a handle (a standard device too: its number becomes free). Returns
// true; false with FERROR 6 when it is not open.
bool FCLOSE(int handle);

// The last file error: 0, or the DOS error number of the last failure.
int FERROR();

// The entries matching a DOS path or pattern ("C:\DATA\*.DBF"; a folder
// with a final separator, or "", lists "*.*"), sorted by name, each an array
// {name, size, date, time "hh:mm:ss", attributes}; attributes in the order
// "RHSVDA": R no write permission, H a host name starting with ".", D a
// folder, A every file. Files are always listed; "D" in `attributes` adds
// folders ("." and ".." below the root), "H" hidden entries. "V" gives only
// the drive's volume label, in 8.3 form ("MYDISKLA.BEL"), or NIL when it has
// none. NIL when nothing matches or the path is bad.
Value DIRECTORY(std::string_view path = "", std::string_view attributes = "");

}  // namespace gesterr

namespace gesterr::dos {

// The size of the handle table (8 to 255; other values are clamped). Open
// handles at or above the new size are closed.
void set_handle_count(int files);
int handle_count();

// Closes every handle and opens the standard devices again.
void reset_handles();

// Opens a file for reading and writing in compatibility mode, creating it
// when it does not exist and never emptying it, as DOS function 6Ch does
// ("open if it exists, else create"); *created tells which it did (two
// programs that race to create it: one creates, the other opens). Returns the
// handle, or -1 with FERROR as FOPEN and FCREATE give it.
int open_or_create(std::string_view path, bool* created);

// Locks `length` bytes from `offset` of an open handle against every other
// open of the file, in this process and in others, as DOS function 5Ch does
// (a host write lock of those bytes, which network file systems honour); a
// lock that another open holds is tried again every 10 ms for up to
// `seconds`. True when it is held (the handle's close gives it back); false
// with FERROR 33 (lock violation) when it never could, 6 for a handle that
// is not open, 5 for one that does not write. Sets FERROR to 0 first.
bool lock_region(int handle, long long offset, long long length, double seconds);

// A handle held for a file that the work areas open on the host themselves
// (a table, its memo file, an index), so that `files` bounds them with the
// rest, as on DOS. The run time's file functions see it as taken: no open
// gets it, and FREAD, FWRITE, FSEEK and FCLOSE answer 6 on it, so that a
// program cannot close a table under its work area. The number goes back to
// the table when the object ends (unless the table was reset or shrunk
// meanwhile, which already freed it). The last file error is left alone.
class HeldHandle {
public:
    // Takes the lowest free handle. Returns it held, or an empty object
    // (number() -1) when the table is full: DOS error 4 for the caller.
    static HeldHandle take();

    HeldHandle() = default;
    ~HeldHandle();
    HeldHandle(HeldHandle&& other) noexcept;
    HeldHandle& operator=(HeldHandle&& other) noexcept;

    int number() const { return number_; }
    explicit operator bool() const { return number_ >= 0; }

private:
    void give_back();
    int number_ = -1;
    unsigned long long serial_ = 0;  // which holding of that number this is
};

}  // namespace gesterr::dos
