#include "platform/host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/host/errors.h"

namespace gesterr::host {
using namespace dos;
namespace {

// A path as the host's calls take it: whole when it fits the host's limit;
// otherwise the folder reached by opening the path's leading folders in
// steps that each fit, held open while the object lives, and the rest of
// the path below it.
class Reach {
public:
    explicit Reach(const std::string& path) : path_(path) {
        if (path.size() < PATH_MAX) return;
        std::size_t start = 0;
        while (path.size() - start >= PATH_MAX) {
            std::size_t cut = path.rfind('/', start + PATH_MAX - 2);
            if (cut == std::string::npos || cut < start) {
                error_ = ENAMETOOLONG;
                return;
            }
            const std::string step = path.substr(start, cut + 1 - start);
            int next = ::openat(folder_, step.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (next < 0) {
                error_ = errno;
                return;
            }
            if (folder_ != AT_FDCWD) ::close(folder_);
            folder_ = next;
            start = cut + 1;
        }
        rest_ = path.substr(start);
        if (rest_.empty()) rest_ = ".";
    }
    ~Reach() {
        if (folder_ != AT_FDCWD) ::close(folder_);
    }
    Reach(const Reach&) = delete;
    Reach& operator=(const Reach&) = delete;

    int folder() const { return folder_; }
    const char* name() const { return folder_ == AT_FDCWD && rest_.empty() ? path_.c_str() : rest_.c_str(); }
    int error() const { return error_; }  // errno of a folder on the way that could not be opened

private:
    const std::string& path_;
    int folder_ = AT_FDCWD;
    std::string rest_;
    int error_ = 0;
};

Status status_of(const struct stat& st) {
    return Status{S_ISDIR(st.st_mode), S_ISREG(st.st_mode), (st.st_mode & S_IWUSR) == 0,
                  static_cast<std::uint64_t>(st.st_size), static_cast<long long>(st.st_mtime)};
}

// The sharing marks: one byte each, far past any data.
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

struct flock range_of(short type, off_t at, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = length;
    return lock;
}

// A mark that cannot be taken because another lock stands in its way is a
// conflict; any other refusal means that the host does not lock this file.
int refusal(int err) { return err == EAGAIN || err == EACCES ? kSharingViolation : 0; }

int share_marks(int fd, const Sharing& how) {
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
        struct flock lock = range_of(F_WRLCK, kMarkers, kCount);
        return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : refusal(errno);
    }
    // Marking first and checking after: of two opens that conflict, the
    // later to mark sees the other whatever the order of their checks.
    int answer = each_run(held, [fd](int first, int count) {
        struct flock lock = range_of(F_RDLCK, kMarkers + first, count);
        return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : refusal(errno);
    });
    if (answer != 0) return answer;
    return each_run(met, [fd](int first, int count) {
        // A write lock meets every lock of another open description, and
        // none of this one's.
        struct flock probe = range_of(F_WRLCK, kMarkers + first, count);
        if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return 0;
        if (probe.l_start >= kMarkers && probe.l_len > 0 && probe.l_start + probe.l_len <= kMarkers + kCount)
            return kSharingViolation;
        // Another program's read lock over the whole file, which the host
        // reports before the markers behind it: it counts as one more
        // reader, which only an open that denies reading meets.
        return first <= kReads && kReads < first + count ? kSharingViolation : 0;
    });
}

// The host's own calls: reads and writes retried on interruption, locks of
// byte ranges held by the open file description.
class NativeFiles final : public Files {
public:
    int open(const std::string& path, const Opening& how, Opened* out) override {
        Reach reach(path);
        if (reach.error()) return dos_error_of(reach.error());
        // O_NONBLOCK keeps a named pipe without a writer from holding the
        // open; it changes nothing for a regular file, and is taken off any
        // other kind once the open stands.
        int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (how.create ? O_CREAT : 0) |
                    (how.only_new ? O_EXCL : 0);
        int fd = ::openat(reach.folder(), reach.name(), flags | (how.writes ? O_RDWR : O_RDONLY), 0666);
        if (fd < 0 && how.writes && !how.reads && errno == EACCES)
            fd = ::openat(reach.folder(), reach.name(), flags | O_WRONLY, 0666);
        if (fd < 0) return dos_error_of(errno);
        struct stat st {};
        int err = ::fstat(fd, &st) != 0 ? dos_error_of(errno)
                  : S_ISDIR(st.st_mode) || (!how.any_kind && !S_ISREG(st.st_mode)) ? 5
                  : 0;
        // The DOS read-only attribute holds even for a user the host would
        // let write; a file made new here is this open's own.
        if (err == 0 && how.writes && !how.only_new && (st.st_mode & S_IWUSR) == 0) err = kAccessDenied;
        if (err == 0 && !S_ISREG(st.st_mode) && ::fcntl(fd, F_SETFL, 0) != 0) err = dos_error_of(errno);
        if (err != 0) {
            ::close(fd);
            return err;
        }
        *out = Opened{fd, static_cast<std::uint64_t>(st.st_size), S_ISREG(st.st_mode)};
        return 0;
    }

    int read_at(int fd, void* to, std::size_t n, std::uint64_t at, std::size_t* got) override {
        auto* p = static_cast<char*>(to);
        *got = 0;
        while (*got < n) {
            ssize_t r = ::pread(fd, p + *got, n - *got, static_cast<off_t>(at + *got));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return dos_error_of(errno);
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
            if (w < 0) return dos_error_of(errno);
            if (w == 0) break;
            *put += static_cast<std::size_t>(w);
        }
        return 0;
    }

    int read(int fd, void* to, std::size_t n, std::size_t* got) override {
        *got = 0;
        ssize_t r;
        do r = ::read(fd, to, n);
        while (r < 0 && errno == EINTR);
        if (r < 0) return dos_error_of(errno);
        *got = static_cast<std::size_t>(r);
        return 0;
    }

    int write(int fd, const void* from, std::size_t n, std::size_t* put) override {
        const auto* p = static_cast<const char*>(from);
        *put = 0;
        while (*put < n) {
            ssize_t w = ::write(fd, p + *put, n - *put);
            if (w < 0 && errno == EINTR) continue;
            if (w > 0) {
                *put += static_cast<std::size_t>(w);
                continue;
            }
            // Bytes already taken make a short count; none, the failure.
            if (*put > 0) return 0;
            return w == 0 ? kWriteFault : dos_error_of(errno);
        }
        return 0;
    }

    int seek(int fd, std::int64_t offset, int origin, std::int64_t* at) override {
        off_t to = ::lseek(fd, static_cast<off_t>(offset), origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
        if (to < 0) return errno == EINVAL || errno == ESPIPE ? kSeekError : dos_error_of(errno);
        *at = to;
        return 0;
    }

    int size(int fd, std::uint64_t* bytes) override {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return dos_error_of(errno);
        *bytes = static_cast<std::uint64_t>(st.st_size);
        return 0;
    }

    int truncate(int fd, std::uint64_t bytes) override {
        return ::ftruncate(fd, static_cast<off_t>(bytes)) == 0 ? 0 : dos_error_of(errno);
    }

    int make_read_only(int fd) override {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return dos_error_of(errno);
        return ::fchmod(fd, st.st_mode & ~mode_t(0222) & 07777) == 0 ? 0 : dos_error_of(errno);
    }

    int lock_range(int fd, std::uint64_t at, std::uint64_t length, Hold hold) override {
        struct flock range = range_of(hold == release ? F_UNLCK : hold == write_hold ? F_WRLCK : F_RDLCK,
                                      static_cast<off_t>(at), static_cast<off_t>(length));
        int taken = ::fcntl(fd, F_OFD_SETLK, &range);
        // A write lock needs a file open for writing; on one open read-only
        // a read hold stands for it.
        bool stands_in = taken != 0 && errno == EBADF && hold == write_hold;
        if (stands_in) {
            range.l_type = F_RDLCK;
            taken = ::fcntl(fd, F_OFD_SETLK, &range);
        }
        if (taken != 0) return errno == EAGAIN || errno == EACCES ? kLockViolation : dos_error_of(errno);
        if (!stands_in) return 0;
        // Refused when another open holds any lock on the bytes, which a
        // write lock would meet.
        struct flock probe = range;
        probe.l_type = F_WRLCK;
        if (::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK) return 0;
        range.l_type = F_UNLCK;
        ::fcntl(fd, F_OFD_SETLK, &range);
        return kLockViolation;
    }

    int share(int fd, const Sharing& how) override { return share_marks(fd, how); }

    int close(int fd) override { return ::close(fd) == 0 || errno == EINTR ? 0 : dos_error_of(errno); }

    // A shared map of a file open for reading shows every write to it.
    int map(int fd, std::uint64_t bytes, const void** at) override {
        void* p = ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) return dos_error_of(errno);
        *at = p;
        return 0;
    }

    void unmap(const void* at, std::uint64_t bytes) override {
        ::munmap(const_cast<void*>(at), static_cast<std::size_t>(bytes));
    }
};

Files* g_files = nullptr;

}  // namespace

Opening opening(Files::Mode mode) {
    return Opening{.reads = true, .writes = mode != Files::read_only, .create = mode == Files::create};
}

Files& native_files() {
    static NativeFiles native;
    return native;
}

Files& files() { return g_files ? *g_files : native_files(); }

Files* use_files(Files* files) {
    Files* was = g_files;
    g_files = files;
    return was;
}

std::optional<Status> status(const std::string& path, int* error) {
    Reach reach(path);
    struct stat st {};
    int err = reach.error() ? reach.error() : ::fstatat(reach.folder(), reach.name(), &st, 0) == 0 ? 0 : errno;
    if (error) *error = dos_error_of(err);
    if (err != 0) return std::nullopt;
    return status_of(st);
}

bool exists_as_link(const std::string& path) {
    Reach reach(path);
    struct stat st {};
    return !reach.error() && ::fstatat(reach.folder(), reach.name(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool is_folder(const std::string& path) {
    std::optional<Status> s = status(path);
    return s && s->folder;
}

std::vector<FolderEntry> list_folder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    Reach reach(folder);
    if (reach.error()) return entries;
    // opendir costs two host calls fewer than fdopendir, which checks the
    // descriptor it is given.
    DIR* dir = nullptr;
    if (reach.folder() == AT_FDCWD) {
        dir = ::opendir(reach.name());
    } else if (int fd = ::openat(reach.folder(), reach.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        dir = ::fdopendir(fd);
        if (!dir) ::close(fd);
    }
    if (!dir) return entries;
    while (dirent* entry = ::readdir(dir)) entries.push_back({entry->d_name, entry->d_type == DT_DIR});
    ::closedir(dir);
    return entries;
}

namespace {

// A file of a new name beside `path`, made by this process alone through the
// seam (only_new: a link of that name is not followed, a name taken is
// passed by); removed unless renamed.
class NewFile {
public:
    explicit NewFile(const std::string& path) {
        static unsigned serial = 0;
        const std::string stem = path + "." + std::to_string(::getpid()) + ".";
        Opened file;
        do {
            name_ = stem + std::to_string(++serial);
            error_ = files().open(name_, {.reads = true, .writes = true, .create = true, .only_new = true}, &file);
        } while (error_ == kFileExists);
        fd_ = error_ ? -1 : file.fd;
    }
    ~NewFile() {
        if (fd_ >= 0) files().close(fd_);
        if (!error_ && !renamed_) ::unlink(name_.c_str());
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Writes `bytes` into it and closes it; "" or the failure.
    std::string write(std::string_view bytes) {
        if (error_) return dos_failure(error_);
        std::size_t put = 0;
        int err = files().write(fd_, bytes.data(), bytes.size(), &put);
        if (err == 0 && put < bytes.size()) err = kWriteFault;  // the disk took no more
        const int closed = files().close(fd_);
        fd_ = -1;
        if (err == 0) err = closed;
        return err ? dos_failure(err) : "";
    }

    // Puts the written file at `path`; "" or the host's reason.
    std::string rename_to(const std::string& path) {
        if (::rename(name_.c_str(), path.c_str()) != 0) return std::strerror(errno);
        renamed_ = true;
        return "";
    }

private:
    static std::string dos_failure(int dos_error) { return "DOS error " + std::to_string(dos_error); }

    std::string name_;
    int fd_ = -1;
    int error_ = 0;
    bool renamed_ = false;
};

}  // namespace

std::string replace_file(const std::string& path, std::string_view bytes) {
    NewFile file(path);
    std::string why = file.write(bytes);
    if (why.empty()) why = file.rename_to(path);
    return why;
}

std::string writable_folder(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "not a folder";
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return "";
}

std::string current_folder(std::string* why) {
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    if (cwd) return cwd.get();
    *why = std::strerror(errno);
    return "";
}

std::optional<Space> disk_space(const std::string& folder) {
    if (folder.empty()) return std::nullopt;
    Reach reach(folder);
    if (reach.error()) return std::nullopt;
    int fd = ::openat(reach.folder(), reach.name(), O_PATH | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct statvfs st {};
    int measured = ::fstatvfs(fd, &st);
    ::close(fd);
    if (measured != 0) return std::nullopt;
    unsigned long long unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    return Space{unit * st.f_blocks, unit * st.f_bavail};
}

}  // namespace gesterr::host
