// Drive letters over host folders: which folder each letter stands for, the
// current drive, the current directory of every drive, volume labels and
// disk space. The DOS-form path functions of dos.h resolve through this
// table. The state is one per process. Nothing here throws, but for a host
// current folder that cannot be read (see start_drives).
#pragma once
#include <map>
#include <string>
#include <string_view>

namespace gesterr::dos {

// Maps a drive letter (either case) to a host folder; its current directory
// becomes its root and it keeps no label. Returns false for a character that
// is not a letter A to Z.
bool map_drive(char letter, std::string host_folder);
// Removes a mapping; the current drive cannot be removed (returns false).
bool unmap_drive(char letter);

// The host folder behind a drive, without a final "/" (the root is "/");
// "" when the letter is not mapped.
std::string drive_folder(char letter);
bool drive_mapped(char letter);

// The letter of a DOS drive number: 0 the current drive, 1 A:, 2 B:, 3 C:...
// Returns 0 for a number outside 0 to 26.
char drive_letter(int number);

// The current drive, an upper-case letter ('C' by default).
char current_drive();
// Makes a mapped drive current; false (nothing changed) when unmapped.
bool set_current_drive(char letter);

// The current directory of a drive in DOS form, without drive and without
// leading "\" ("home\ana\app"; "" at the root), in the host's bytes. "" for
// an unmapped drive.
std::string current_directory(char letter);
// Changes the current directory of the drive named in the path (or of the
// current drive), not the current drive itself. Returns 0, or the DOS
// error: 3 when the folder does not exist, 15 for an unmapped drive.
int change_directory(std::string_view dos_path);

// A drive's volume label as given (code page 437), at most 11 characters;
// "" when it has none.
void set_volume_label(char letter, std::string label);
std::string volume_label(char letter);

// The run time's DISKSPACE: the free bytes that INT 21h function 36h gives
// for the drive (drive number as above, 0 the current drive), bytes per
// sector x sectors per cluster x free clusters; 0 for an unmapped drive, a
// number outside 0 to 26, or a drive that cannot be measured.
double DISKSPACE(int drive_number = 0);

// The run time's CURDIR: the current directory of the named drive ("D",
// "D:"; "" the current drive), without drive and leading "\", in code page
// 437. "" for an unmapped drive.
std::string CURDIR(std::string_view drive = "");

// Lays out the drives afresh: these letters and host folders only, no
// labels, `current` the current drive (C: when it is not among them). A
// drive whose folder holds the host's current directory has that folder as
// its current directory; the others start at their root. The host's current
// folder is read whatever its length; when it cannot be read at all (it was
// removed) this, and the functions that make a host path absolute, throw
// StartupError, naming the cause.
void start_drives(const std::map<char, std::string>& folders, char current);

// Installs this table as the virtual PC's drive table, so that INT 21h
// functions 19h (current drive) and 36h (disk space) answer from it as it
// stands (pc::install_drive_table).
void hook_drive_services();

}  // namespace gesterr::dos
