#include "platform/db/internal/fileio.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/dos/dos.h"

namespace gesterr::db {
namespace {

// The host's own calls: positioned reads and writes retried on
// interruption, locks of byte ranges held by the open file description.
class NativeFiles final : public HostFiles {
public:
    int open(const std::string& path, Mode mode, int* fd, std::uint64_t* size) override {
        // O_NONBLOCK keeps a named pipe without a writer from holding the
        // open; it is refused below as soon as the type is known.
        int flags = mode == read_only ? O_RDONLY : mode == read_write ? O_RDWR : O_RDWR | O_CREAT;
        *fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
        if (*fd < 0) return dos::error_from_errno(errno);
        // The flag stays: it changes nothing for a regular file, where reads,
        // writes and the locks taken without waiting behave the same.
        struct stat st {};
        int err = ::fstat(*fd, &st) != 0 ? dos::error_from_errno(errno) : S_ISREG(st.st_mode) ? 0 : dos::kAccessDenied;
        *size = static_cast<std::uint64_t>(st.st_size);
        if (err != 0) {
            ::close(*fd);
            *fd = -1;
        }
        return err;
    }

    int read_at(int fd, void* to, std::size_t n, std::uint64_t at, std::size_t* got) override {
        auto* p = static_cast<char*>(to);
        *got = 0;
        while (*got < n) {
            ssize_t r = ::pread(fd, p + *got, n - *got, static_cast<off_t>(at + *got));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return dos::error_from_errno(errno);
            if (r == 0) break;
            *got += static_cast<std::size_t>(r);
        }
        return 0;
    }

    int write_at(int fd, const void* from, std::size_t n, std::uint64_t at, std::size_t* put) override {
        const auto* p = static_cast<const char*>(from);
        *put = 0;
        while (*put < n) {
            ssize_t w = ::pwrite(fd, p + *put, n - *put, static_cast<off_t>(at + *put));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return dos::error_from_errno(errno);
            if (w == 0) break;
            *put += static_cast<std::size_t>(w);
        }
        return 0;
    }

    int size(int fd, std::uint64_t* bytes) override {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return dos::error_from_errno(errno);
        *bytes = static_cast<std::uint64_t>(st.st_size);
        return 0;
    }

    int truncate(int fd, std::uint64_t bytes) override {
        return ::ftruncate(fd, static_cast<off_t>(bytes)) == 0 ? 0 : dos::error_from_errno(errno);
    }

    int lock_range(int fd, std::uint64_t at, std::uint64_t length, Hold hold) override {
        struct flock range {};
        range.l_whence = SEEK_SET;
        range.l_start = static_cast<off_t>(at);
        range.l_len = static_cast<off_t>(length);
        range.l_type = hold == release ? F_UNLCK : hold == write_hold ? F_WRLCK : F_RDLCK;
        int taken = ::fcntl(fd, F_OFD_SETLK, &range);
        // A write lock needs a file open for writing; on one open read-only
        // a read hold stands for it.
        bool stands_in = taken != 0 && errno == EBADF && hold == write_hold;
        if (stands_in) {
            range.l_type = F_RDLCK;
            taken = ::fcntl(fd, F_OFD_SETLK, &range);
        }
        if (taken != 0) return errno == EAGAIN || errno == EACCES ? dos::kLockViolation : dos::error_from_errno(errno);
        if (!stands_in) return 0;
        // Refused when another open holds any lock on the bytes, which a
        // write lock would meet.
        struct flock probe = range;
        probe.l_type = F_WRLCK;
        if (::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK) return 0;
        range.l_type = F_UNLCK;
        ::fcntl(fd, F_OFD_SETLK, &range);
        return dos::kLockViolation;
    }

    int share(int fd, const dos::Sharing& how) override { return dos::share(fd, how); }

    int close(int fd) override {
        return ::close(fd) == 0 || errno == EINTR ? 0 : dos::error_from_errno(errno);
    }

    // A shared map of a file open for reading shows every write to it.
    int map(int fd, std::uint64_t bytes, const void** at) override {
        void* p = ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) return dos::error_from_errno(errno);
        *at = p;
        return 0;
    }

    void unmap(const void* at, std::uint64_t bytes) override {
        ::munmap(const_cast<void*>(at), static_cast<std::size_t>(bytes));
    }
};

HostFiles* g_files = nullptr;

}  // namespace

HostFiles& native_host_files() {
    static NativeFiles native;
    return native;
}

HostFiles& host_files() { return g_files ? *g_files : native_host_files(); }

HostFiles* use_host_files(HostFiles* files) {
    HostFiles* was = g_files;
    g_files = files;
    return was;
}

File File::open(const std::string& host_path, HostFiles::Mode mode, bool deny_all) {
    File file;
    file.path_ = host_path;
    file.writes_ = mode != HostFiles::read_only;
    int subcode = mode == HostFiles::create ? EDB_CREATE : EDB_OPEN;
    file.handle_ = dos::HeldHandle::take();
    if (!file.handle_) file.fail(subcode, 4);  // too many open files
    if (int err = host_files().open(host_path, mode, &file.fd_, &file.size_at_open_)) file.fail(subcode, err);
    dos::Sharing uses{.reads = true, .writes = mode != HostFiles::read_only, .denies_reads = deny_all,
                      .denies_writes = deny_all};
    if (int err = host_files().share(file.fd_, uses)) file.fail(subcode, err);
    return file;
}

File::~File() {
    if (fd_ >= 0) host_files().close(fd_);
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
        if (fd_ >= 0) host_files().close(fd_);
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
    int fd = fd_;
    fd_ = -1;
    handle_ = dos::HeldHandle();
    if (fd >= 0)
        if (int err = host_files().close(fd)) fail(EDB_WRITE, err);
}

std::size_t File::read(void* to, std::size_t n, std::uint64_t at) const {
    std::size_t got = 0;
    if (int err = host_files().read_at(fd_, to, n, at, &got)) fail(EDB_READ, err);
    return got;
}

void File::write(const void* from, std::size_t n, std::uint64_t at) const {
    std::size_t put = 0;
    if (int err = host_files().write_at(fd_, from, n, at, &put)) fail(EDB_WRITE, err);
    if (put < n) fail(EDB_WRITE, dos::kWriteFault);  // the disk took no more
}

FileMap File::map(std::uint64_t bytes) const {
    FileMap m;
    const void* at = nullptr;
    if (bytes > 0 && host_files().map(fd_, bytes, &at) == 0) {
        m.files_ = &host_files();
        m.at_ = static_cast<const char*>(at);
        m.bytes_ = bytes;
    }
    return m;
}

namespace {

// A read from a map past the end of its file raises SIGBUS. A read that
// asks for it runs with a jump set, and the handler jumps back there; any
// other SIGBUS goes to the action that was in force before, by putting it
// back and letting the faulting instruction run again.
sigjmp_buf* volatile g_bus_jump = nullptr;
struct sigaction g_bus_before {};

void on_bus(int, siginfo_t*, void*) {
    if (g_bus_jump) siglongjmp(*g_bus_jump, 1);
    ::sigaction(SIGBUS, &g_bus_before, nullptr);
}

void catch_bus() {
    static const bool installed = [] {
        struct sigaction on {};
        on.sa_sigaction = on_bus;
        on.sa_flags = SA_SIGINFO | SA_NODEFER;  // the jump leaves nothing blocked
        sigemptyset(&on.sa_mask);
        return ::sigaction(SIGBUS, &on, &g_bus_before) == 0;
    }();
    (void)installed;
}

}  // namespace

bool FileMap::read(void* to, std::uint64_t at, std::size_t n) const {
    catch_bus();
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0) {
        g_bus_jump = nullptr;
        return false;
    }
    g_bus_jump = &jump;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(to, at_ + at, n);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_bus_jump = nullptr;
    return true;
}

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
    if (int err = host_files().size(fd_, &bytes)) fail(EDB_READ, err);
    return bytes;
}

void File::empty() const {
    if (int err = host_files().truncate(fd_, 0)) fail(EDB_CREATE, err);
}

void File::lock(HostFiles::Hold how, int subcode) const {
    if (!writes_) how = HostFiles::read_hold;
    if (int err = host_files().lock_range(fd_, 0, kRangeLocks, how)) fail(subcode, err == dos::kLockViolation ? dos::kSharingViolation : err);
}

bool File::lock_range(std::uint64_t at, std::uint64_t length, HostFiles::Hold hold) const {
    return host_files().lock_range(fd_, at, length, hold) == 0;
}

void File::lock_range_waiting(std::uint64_t at, std::uint64_t length, HostFiles::Hold hold, int subcode) const {
    for (int tries = 0;; ++tries) {
        int err = host_files().lock_range(fd_, at, length, hold);
        if (err == 0) return;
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

void File::fail(int subcode, int dos_error) const {
    throw Failure{subcode, dos_error, dos::dos_path(path_), ""};
}

}  // namespace gesterr::db
