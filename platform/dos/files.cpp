#include "platform/dos/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/names.h"
#include "platform/dos/sharing.h"

namespace gesterr::dos {
namespace {

constexpr int kNullDevice = -1;  // a handle on the null device holds no host file

struct Handle {
    int fd = kNullDevice;
    bool owned = false;  // the host's standard descriptors stay open
    bool reads = true;
    bool writes = true;
    unsigned long long held = 0;  // not 0: a HeldHandle's, out of the run time's reach
};

struct Table {
    std::vector<std::optional<Handle>> handles;
    Table() { open_standard(40); }
    void close_all() {
        for (auto& h : handles)
            if (h && h->owned) ::close(h->fd);
        handles.clear();
    }
    void open_standard(int files) {
        handles.assign(files, std::nullopt);
        handles[0] = Handle{0, false, true, false};
        handles[1] = Handle{1, false, false, true};
        handles[2] = Handle{2, false, false, true};
        handles[3] = Handle{};
        handles[4] = Handle{};
    }
};

// Never destroyed: held handles of static work areas give their numbers
// back during the program's exit, in no order with this table.
Table& table() {
    static Table& t = *new Table;
    return t;
}

Handle* find(int handle) {
    auto& handles = table().handles;
    if (handle < 0 || handle >= static_cast<int>(handles.size()) || !handles[handle] ||
        handles[handle]->held)
        return nullptr;
    return &*handles[handle];
}

int fail(int code) {
    set_last_error(code);
    return -1;
}

int free_slot() {
    auto& handles = table().handles;
    auto it = std::find(handles.begin(), handles.end(), std::nullopt);
    return it == handles.end() ? -1 : static_cast<int>(it - handles.begin());
}

// The DOS read-only attribute is the owner's write permission missing.
bool read_only(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

struct Opening {
    Sharing sharing;
    bool create;
    int attribute;
    bool only_new = false;  // create: refuse a file that exists (80), never empty one
};

// The common path of FOPEN and FCREATE.
int open_handle(std::string_view path, const Opening& how) {
    set_last_error(0);
    int slot = free_slot();
    if (slot < 0) return fail(kTooManyOpenFiles);
    int error = 0;
    std::string host = host_path(path, &error);
    if (error) return fail(error);
    bool reads = how.sharing.reads, writes = how.sharing.writes;
    if (host == "/dev/null") {
        table().handles[slot] = Handle{kNullDevice, false, reads, writes};
        return slot;
    }
    struct stat st;
    bool exists = stat(host.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return fail(kAccessDenied);
    if (exists && writes && read_only(st)) return fail(kAccessDenied);
    if (!exists && !how.create) return fail(kFileNotFound);
    if (exists && how.only_new) return fail(kFileExists);
    // A handle that only writes still reads on the host, so that it can hold
    // its sharing locks; the handle itself refuses reads.
    // O_NONBLOCK keeps a named pipe without a writer from holding the open;
    // reads and writes block again once it stands.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (how.create ? O_CREAT : 0) | (how.only_new ? O_EXCL : 0);
    int fd = ::open(host.c_str(), flags | (writes ? O_RDWR : O_RDONLY), 0666);
    if (fd < 0 && writes && !reads && errno == EACCES)
        fd = ::open(host.c_str(), flags | O_WRONLY, 0666);
    if (fd < 0) return fail(error_from_errno(errno));
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(kAccessDenied);
    }
    if (int refused = S_ISREG(st.st_mode) ? share(fd, how.sharing) : 0) {
        ::close(fd);
        return fail(refused);
    }
    // A file made new here is empty, and may already hold what another
    // program wrote since: it is never emptied.
    if (how.create && !how.only_new && S_ISREG(st.st_mode)) {
        // An empty file is left alone: on a journalling file system even a
        // truncation that changes nothing waits for the journal.
        if (st.st_size != 0 && ftruncate(fd, 0) != 0) {
            int err = errno;
            ::close(fd);
            return fail(error_from_errno(err));
        }
        if (how.attribute & 1) fchmod(fd, st.st_mode & ~mode_t(0222) & 07777);
    }
    table().handles[slot] = Handle{fd, true, reads, writes};
    return slot;
}

unsigned long long g_serial = 0;

}  // namespace

HeldHandle HeldHandle::take() {
    HeldHandle h;
    int slot = free_slot();
    if (slot < 0) return h;
    h.number_ = slot;
    h.serial_ = ++g_serial;
    Handle entry;
    entry.held = h.serial_;
    table().handles[slot] = entry;
    return h;
}

HeldHandle::~HeldHandle() { give_back(); }

HeldHandle::HeldHandle(HeldHandle&& other) noexcept : number_(other.number_), serial_(other.serial_) {
    other.number_ = -1;
}

HeldHandle& HeldHandle::operator=(HeldHandle&& other) noexcept {
    if (this != &other) {
        give_back();
        number_ = other.number_;
        serial_ = other.serial_;
        other.number_ = -1;
    }
    return *this;
}

void HeldHandle::give_back() {
    auto& handles = table().handles;
    if (number_ >= 0 && number_ < static_cast<int>(handles.size()) && handles[number_] &&
        handles[number_]->held == serial_)
        handles[number_].reset();
    number_ = -1;
}

void set_handle_count(int files) {
    files = std::clamp(files, 8, 255);
    auto& handles = table().handles;
    for (std::size_t i = files; i < handles.size(); ++i)
        if (handles[i] && handles[i]->owned) ::close(handles[i]->fd);
    handles.resize(files);
}

int handle_count() { return static_cast<int>(table().handles.size()); }

void reset_handles() {
    int files = handle_count();
    table().close_all();
    table().open_standard(files);
}

int open_or_create(std::string_view path, bool* created) {
    int handle = open_handle(path, {{.reads = true, .writes = true}, true, 0, true});
    *created = handle != -1;
    // Another program made it since the look-up: it is opened, as it stands.
    if (handle == -1 && last_error() == kFileExists) handle = FOPEN(path, 2);
    return handle;
}

bool lock_region(int handle, long long offset, long long length, double seconds) {
    set_last_error(0);
    Handle* h = find(handle);
    if (!h) return fail(kInvalidHandle), false;
    if (!h->writes) return fail(kAccessDenied), false;
    if (h->fd == kNullDevice) return true;
    struct flock region {};
    region.l_type = F_WRLCK;
    region.l_whence = SEEK_SET;
    region.l_start = static_cast<off_t>(offset);
    region.l_len = static_cast<off_t>(length);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (::fcntl(h->fd, F_OFD_SETLK, &region) != 0) {
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return fail(error_from_errno(errno)), false;
        if (std::chrono::steady_clock::now() >= until) return fail(kLockViolation), false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace gesterr::dos

namespace gesterr {
using namespace dos;

int FOPEN(std::string_view path, int mode) {
    int access = mode & 7, sharing = (mode >> 4) & 7;
    if (access > 2 || sharing > 4) return fail(kInvalidAccessCode);
    // Compatibility mode (0) and deny none (4) deny nothing; 1 is deny all
    // (exclusive), 2 deny write, 3 deny read.
    bool denies_reads = sharing == 1 || sharing == 3, denies_writes = sharing == 1 || sharing == 2;
    return open_handle(path, {{access != 1, access != 0, denies_reads, denies_writes}, false, 0});
}

int FCREATE(std::string_view path, int attribute) {
    if (attribute & 0x18) return fail(kAccessDenied);
    // Emptying a file that another open uses would pull its data from under
    // it: a table, an index, a log being appended to.
    return open_handle(path, {{.reads = true, .writes = true, .empties = true}, true, attribute});
}

std::string FREAD(int handle, int bytes) {
    set_last_error(0);
    Handle* h = find(handle);
    if (!h) return fail(kInvalidHandle), "";
    if (!h->reads) return fail(kAccessDenied), "";
    std::string out;
    if (h->fd == kNullDevice) return out;
    // Read in blocks, so that a large count asked of a small file costs
    // only what the file holds.
    char block[65536];
    while (static_cast<int>(out.size()) < bytes) {
        std::size_t want = std::min(sizeof block, static_cast<std::size_t>(bytes) - out.size());
        ssize_t n = ::read(h->fd, block, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && out.empty()) return fail(error_from_errno(errno)), "";
        if (n <= 0) break;
        out.append(block, static_cast<std::size_t>(n));
    }
    return out;
}

int FWRITE(int handle, std::string_view data) {
    set_last_error(0);
    Handle* h = find(handle);
    if (!h) return fail(kInvalidHandle), 0;
    if (!h->writes) return fail(kAccessDenied), 0;
    if (h->fd == kNullDevice) return static_cast<int>(data.size());
    if (data.empty()) {
        off_t here = lseek(h->fd, 0, SEEK_CUR);
        if (here >= 0 && ftruncate(h->fd, here) != 0) fail(error_from_errno(errno));
        return 0;
    }
    std::size_t put = 0;
    while (put < data.size()) {
        ssize_t n = ::write(h->fd, data.data() + put, data.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            put += static_cast<std::size_t>(n);
            continue;
        }
        // A disk that fills up part way through is a short count without
        // error, as DOS reports it; a write that stores nothing at all is a
        // write fault, so that it is never taken for a success. A
        // file-size limit counts as a full disk.
        bool full = n == 0 || errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
        if (put == 0) return fail(full ? kWriteFault : error_from_errno(errno)), 0;
        break;
    }
    return static_cast<int>(put);
}

int FWRITE(int handle, std::string_view data, int bytes) {
    return FWRITE(handle, data.substr(0, static_cast<std::size_t>(std::max(bytes, 0))));
}

long FSEEK(int handle, long offset, int origin) {
    set_last_error(0);
    Handle* h = find(handle);
    if (!h) return fail(kInvalidHandle);
    if (origin < 0 || origin > 2) return fail(kInvalidFunction);
    if (h->fd == kNullDevice) return 0;
    off_t at = lseek(h->fd, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
    if (at < 0) return fail(errno == EINVAL || errno == ESPIPE ? kSeekError : error_from_errno(errno));
    return static_cast<long>(at);
}

bool FCLOSE(int handle) {
    set_last_error(0);
    Handle* h = find(handle);
    if (!h) return fail(kInvalidHandle), false;
    if (h->owned && ::close(h->fd) != 0 && errno != EINTR) {
        int err = errno;
        table().handles[handle].reset();
        return fail(error_from_errno(err)), false;
    }
    table().handles[handle].reset();
    return true;
}

int FERROR() { return last_error(); }

}  // namespace gesterr
