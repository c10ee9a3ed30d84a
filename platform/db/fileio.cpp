/*
 * Opens, reads, writes, maps and locks host files, pairing each open file with a DOS handle.
 * Operations go through host::files(), whose calls answer 0 or a DOS error; most methods turn an
 * error into a thrown Failure with a subcode and the file's DOS path, while map and lock_range
 * show a refusal in their result. A File owns its descriptor and a FileMap its mapping, and a move
 * hands that ownership on.
 */
#include "platform/db/internal/fileio.h"

#include <chrono>
#include <thread>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/host/signals.h"

namespace gesterr::db {

// fail throws, so each step runs only after the ones before it succeeded, and the destructor of
// the local File gives back what was taken. The path is set first because fail reports it.
File File::open(const std::string& host_path, HostFiles::Mode mode, bool deny_all) {
    File file;
    file.path_ = host_path;
    file.writes_ = mode != HostFiles::read_only;
    int subcode = mode == HostFiles::create ? EDB_CREATE : EDB_OPEN;
    // Taken before the host open, so that a full handle table stops a create before it touches the
    // disk.
    file.handle_ = dos::HeldHandle::take();
    if (!file.handle_) file.fail(subcode, dos::kTooManyOpenFiles);
    host::Opened opened;
    if (int err = host::files().open(host_path, host::opening(mode), &opened)) file.fail(subcode, err);
    // Stored before share is asked, so that a refusal there still closes the descriptor.
    file.fd_ = opened.fd;
    file.size_at_open_ = opened.size;
    host::Sharing uses{.reads = true, .writes = mode != HostFiles::read_only, .denies_reads = deny_all,
                       .denies_writes = deny_all};
    if (int err = host::files().share(file.fd_, uses)) file.fail(subcode, err);
    return file;
}

File::~File() {
    if (fd_ >= 0) host::files().close(fd_);
}

File::File(File&& other) noexcept
    : handle_(std::move(other.handle_)),
      fd_(other.fd_),
      size_at_open_(other.size_at_open_),
      writes_(other.writes_),
      path_(std::move(other.path_)) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) host::files().close(fd_);
        handle_ = std::move(other.handle_);
        fd_ = other.fd_;
        size_at_open_ = other.size_at_open_;
        writes_ = other.writes_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

void File::close() {
    // The descriptor and the DOS handle are given up before the host close, so a failed close
    // throws with nothing left for the destructor to close twice.
    int fd = fd_;
    fd_ = -1;
    handle_ = dos::HeldHandle();
    if (fd >= 0)
        if (int err = host::files().close(fd)) fail(EDB_WRITE, err);
}

// A short read is no failure: the caller must compare the returned count with n.
std::size_t File::read(void* to, std::size_t n, std::uint64_t at) const {
    std::size_t got = 0;
    if (int err = host::files().read_at(fd_, to, n, at, &got)) fail(EDB_READ, err);
    return got;
}

void File::write(const void* from, std::size_t n, std::uint64_t at) const {
    std::size_t put = 0;
    if (int err = host::files().write_at(fd_, from, n, at, &put)) fail(EDB_WRITE, err);
    if (put < n) fail(EDB_WRITE, dos::kWriteFault);  // the disk took no more
}

FileMap File::map(std::uint64_t bytes) const {
    FileMap m;
    const void* at = nullptr;
    if (bytes > 0 && host::files().map(fd_, bytes, &at) == 0) {
        // Kept so that the unmapping goes to the same host object that made the map, whatever
        // host::files() returns later.
        m.files_ = &host::files();
        m.at_ = static_cast<const char*>(at);
        m.bytes_ = bytes;
    }
    return m;
}

bool FileMap::read(void* to, std::uint64_t at, std::size_t n) const { return host::read_mapped(to, at_ + at, n); }

FileMap::~FileMap() {
    if (at_) files_->unmap(at_, bytes_);
}

FileMap::FileMap(FileMap&& other) noexcept
    : files_(other.files_), at_(std::exchange(other.at_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

FileMap& FileMap::operator=(FileMap&& other) noexcept {
    if (this != &other) {
        if (at_) files_->unmap(at_, bytes_);
        files_ = other.files_;
        at_ = std::exchange(other.at_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

std::uint64_t File::size_now() const {
    std::uint64_t bytes = 0;
    if (int err = host::files().size(fd_, &bytes)) fail(EDB_READ, err);
    return bytes;
}

void File::empty() const {
    if (int err = host::files().truncate(fd_, 0)) fail(EDB_CREATE, err);
}

// Makes one attempt, without waiting, on the kRangeLocks bytes from offset 0; a range starting at
// kRangeLocks or beyond does not overlap it.
void File::lock(HostFiles::Hold how, int subcode) const {
    if (!writes_) how = HostFiles::read_hold;
    if (int err = host::files().lock_range(fd_, 0, kRangeLocks, how)) fail(subcode, err == dos::kLockViolation ? dos::kSharingViolation : err);
}

// False stands for every host error, not just a conflicting lock.
bool File::lock_range(std::uint64_t at, std::uint64_t length, HostFiles::Hold hold) const {
    return host::files().lock_range(fd_, at, length, hold) == 0;
}

void File::lock_range_waiting(std::uint64_t at, std::uint64_t length, HostFiles::Hold hold, int subcode) const {
    for (int tries = 0;; ++tries) {
        int err = host::files().lock_range(fd_, at, length, hold);
        if (err == 0) return;
        // Only a lock violation is tried again. With tries running from 0 to 1000, that makes 1001
        // attempts and 1000 sleeps, at least a second in all.
        if (err != dos::kLockViolation || tries == 1000) fail(subcode, err);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void File::corrupt(std::string what) const {
    throw Failure{EDB_CORRUPTION, 0, dos::dos_path(path_), std::move(what)};
}

void File::must_rebuild(std::string what) const {
    throw Failure{EDB_CORRUPTION, 0, dos::dos_path(path_), std::move(what), true};
}

void File::unsupported(std::string what) const {
    throw Failure{EDB_OPEN, 0, dos::dos_path(path_), std::move(what), false, true};
}

void File::fail(int subcode, int dos_error) const {
    throw Failure{subcode, dos_error, dos::dos_path(path_), ""};
}

}  // namespace gesterr::db
