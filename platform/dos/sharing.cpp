#include "platform/dos/sharing.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/dos/errors.h"

namespace gesterr::dos {
namespace {

constexpr off_t kMarkers = off_t(1) << 62;
// The writes, the reads, then the denials: what the common opens mark and
// check (a read-write or a read-only use, alone or denying all) is then one
// run of bytes, one host call each.
enum Marker { kWrites, kReads, kDeniesReads, kDeniesWrites, kCount };

unsigned bit(Marker m, bool on) { return on ? 1u << m : 0; }

// Calls `each(first, count)` for every run of consecutive markers in
// `marks`, and stops at the first answer that is not 0.
template <class Each>
int each_run(unsigned marks, Each each) {
    for (int m = 0; m < kCount;) {
        if (!(marks >> m & 1)) {
            ++m;
            continue;
        }
        int first = m;
        while (m < kCount && marks >> m & 1) ++m;
        if (int answer = each(first, m - first)) return answer;
    }
    return 0;
}

struct flock markers(short type, int first, int count) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kMarkers + first;
    lock.l_len = count;
    return lock;
}

// A lock that cannot be taken because another one stands in its way is a
// conflict; any other refusal means that the host does not lock this file.
int refusal(int err) { return err == EAGAIN || err == EACCES ? kSharingViolation : 0; }

}  // namespace

int share(int fd, const Sharing& how) {
    unsigned held = bit(kReads, how.reads) | bit(kWrites, how.writes) |
                    bit(kDeniesReads, how.denies_reads) | bit(kDeniesWrites, how.denies_writes);
    // Every other open holds a use marker, so the uses find them all.
    unsigned met = bit(kDeniesReads, how.reads) | bit(kDeniesWrites, how.writes) |
                   bit(kReads, how.denies_reads || how.empties) |
                   bit(kWrites, how.denies_writes || how.empties);
    // An open that writes and denies all meets every other open: one
    // write lock over every marker takes its marks and checks the others
    // at once: a later open's marks are refused by it.
    if (how.writes && how.denies_reads && how.denies_writes) {
        struct flock lock = markers(F_WRLCK, 0, kCount);
        return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : refusal(errno);
    }
    // Marking first and checking after: of two opens that conflict, the
    // later to mark sees the other whatever the order of their checks.
    int answer = each_run(held, [fd](int first, int count) {
        struct flock lock = markers(F_RDLCK, first, count);
        return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : refusal(errno);
    });
    if (answer != 0) return answer;
    return each_run(met, [fd](int first, int count) {
        // A write lock meets every lock of another open description, and
        // none of this one's.
        struct flock probe = markers(F_WRLCK, first, count);
        if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return 0;
        if (probe.l_start >= kMarkers && probe.l_len > 0 && probe.l_start + probe.l_len <= kMarkers + kCount)
            return kSharingViolation;
        // Another program's read lock over the whole file, which the host
        // reports before the markers behind it: it counts as one more
        // reader, which only an open that denies reading meets.
        return first <= kReads && kReads < first + count ? kSharingViolation : 0;
    });
}

}  // namespace gesterr::dos
