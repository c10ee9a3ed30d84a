// How the opens of one host file share it, whoever makes them: the run
// time's FOPEN and FCREATE, and the work areas' tables, memo files and
// indexes (through their file seam, which calls share below). One rule for
// all, that of DOS's sharing modes: an open is refused with DOS error 32, a
// sharing violation, when another open of the file denies a use it makes,
// or makes a use it denies. The rule holds between handles of this process
// and between processes alike, and nothing here asks the machine profile
// whether SHARE is installed: the profile describes the machine that the
// report names, not the host that keeps the files.
#pragma once

namespace gesterr::dos {

// What one open does with the file, and what it keeps the others from
// doing. DOS's compatibility mode, and a shared open of a work area, deny
// nothing; an exclusive one denies both.
struct Sharing {
    bool reads = false;
    bool writes = false;
    bool denies_reads = false;
    bool denies_writes = false;
    // The open is about to empty the file: refused while any other open
    // uses it at all. It denies nothing afterwards.
    bool empties = false;
};

// Marks `how` on the open file description of `fd`, then checks the other
// opens of the file against it. Each use and each denial is a read lock of
// the open file description on a marker byte of its own, far past any data
// (2^62 and on: the writes, the reads, the denied reads, the denied
// writes), so that the work areas' locks below them never meet these. An
// open that denies writing finds whoever holds the writes marker, and so
// on. Returns 0 when nothing conflicts; the marks then stay until the
// description's last descriptor is closed. Returns 32 on a conflict; the
// caller then closes `fd`, which gives back what this call marked. Two
// opens that conflict and are made at the same moment may both be refused;
// both never stand. Another program's lock of the whole file to its end
// covers the markers too: a write lock meets every open (32), a read lock
// counts as one more reader, which meets an open that denies reading. (The
// host reports that lock first, and the markers behind it cannot be seen
// while it stands.) A file the host cannot lock (a file system without
// locks) is shared freely: 0.
int share(int fd, const Sharing& how);

}  // namespace gesterr::dos
