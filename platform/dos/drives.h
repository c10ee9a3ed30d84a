// Drive letters over host folders: which folder each letter stands for, the
// current drive, the current directory of every drive, volume labels and
// disk space. The DOS-form path functions of dos.h resolve through this
// table. Nothing here throws; the state is one per process.
#pragma once
#include <cstdint>
#include <optional>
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

// Disk geometry as INT 21h function 36h reports it, in 16-bit fields: 512
// bytes per sector, a power of two up to 64 sectors per cluster, at most
// 65535 clusters, so a large disk shows at most about 2 GB. Empty for an
// unmapped drive (number as in drive_letter).
struct DiskGeometry {
    std::uint16_t sectors_per_cluster = 0;
    std::uint16_t free_clusters = 0;
    std::uint16_t bytes_per_sector = 0;
    std::uint16_t total_clusters = 0;
};
std::optional<DiskGeometry> disk_geometry(int drive_number);

// The run time's DISKSPACE: the real free bytes of the drive's host folder
// (drive number as above, 0 the current drive); 0 for an unmapped drive or
// when the host cannot tell.
double DISKSPACE(int drive_number = 0);

// The run time's CURDIR: the current directory of the named drive ("D",
// "D:"; "" the current drive), without drive and leading "\", in code page
// 437. "" for an unmapped drive.
std::string CURDIR(std::string_view drive = "");

// Back to the defaults: only C: mapped, to the host root, current, with the
// host's current directory as its current directory; no labels.
void reset_drives();

}  // namespace gesterr::dos
