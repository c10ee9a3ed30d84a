#include "platform/dos/files.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/names.h"
#include "platform/host/files.h"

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
            if (h && h->owned) host::files().close(h->fd);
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

struct Opening {
    host::Sharing sharing;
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
    // A handle that only writes still reads on the host, so that it can hold
    // its sharing marks; the handle itself refuses reads.
    host::Files& files = host::files();
    host::Opened file;
    if (int err = files.open(host, {.reads = reads, .writes = writes, .create = how.create,
                                    .only_new = how.only_new, .any_kind = true}, &file))
        return fail(err);
    auto refuse = [&](int err) {
        files.close(file.fd);
        return fail(err);
    };
    if (int refused = file.regular ? files.share(file.fd, how.sharing) : 0) return refuse(refused);
    // A file made new here is empty, and may already hold what another
    // program wrote since: it is never emptied.
    if (how.create && !how.only_new && file.regular) {
        // An empty file is left alone: on a journalling file system even a
        // truncation that changes nothing waits for the journal.
        if (file.size != 0)
            if (int err = files.truncate(file.fd, 0)) return refuse(err);
        if (how.attribute & 1) files.make_read_only(file.fd);
    }
    table().handles[slot] = Handle{file.fd, true, reads, writes};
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
        if (handles[i] && handles[i]->owned) host::files().close(handles[i]->fd);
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
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (int err = host::files().lock_range(h->fd, static_cast<std::uint64_t>(offset),
                                              static_cast<std::uint64_t>(length), host::Files::write_hold)) {
        if (err != kLockViolation) return fail(err), false;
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
        std::size_t got = 0;
        int err = host::files().read(h->fd, block, want, &got);
        if (err != 0 && out.empty()) return fail(err), "";
        if (err != 0 || got == 0) break;
        out.append(block, got);
    }
    return out;
}

int FWRITE(int handle, std::string_view data) {
    set_last_error(0);
    Handle* h = find(handle);
    if (!h) return fail(kInvalidHandle), 0;
    if (!h->writes) return fail(kAccessDenied), 0;
    if (h->fd == kNullDevice) return static_cast<int>(data.size());
    host::Files& files = host::files();
    if (data.empty()) {
        std::int64_t here = 0;
        if (files.seek(h->fd, 0, 1, &here) == 0)
            if (int err = files.truncate(h->fd, static_cast<std::uint64_t>(here))) fail(err);
        return 0;
    }
    // A disk that fills up part way through is a short count without error,
    // as DOS reports it; a write that stores nothing at all is a write fault
    // (which a full disk and the file-size limit are too), so that it is
    // never taken for a success.
    std::size_t put = 0;
    if (int err = files.write(h->fd, data.data(), data.size(), &put); err != 0 && put == 0) return fail(err), 0;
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
    std::int64_t at = 0;
    if (int err = host::files().seek(h->fd, offset, origin, &at)) return fail(err);
    return static_cast<long>(at);
}

bool FCLOSE(int handle) {
    set_last_error(0);
    Handle* h = find(handle);
    if (!h) return fail(kInvalidHandle), false;
    int err = h->owned ? host::files().close(h->fd) : 0;
    table().handles[handle].reset();
    if (err != 0) return fail(err), false;
    return true;
}

int FERROR() { return last_error(); }

}  // namespace gesterr
