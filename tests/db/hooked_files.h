// A file seam for the tests of several processes: the host's own calls, with
// a hook run once, before the call goes through, at the first read or write
// of a chosen file that meets a condition. The hook pauses the process
// there (so that another one acts between two steps of an operation), or
// ends it. In force for the object's life, which must outlast the files
// opened through it: their maps are given back through it.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/host/files.h"

namespace gesterr::test {

class HookedFiles final : public host::Files {
public:
    enum Call { read_call, write_call };
    // `hook` runs at the first `call` on a file whose host path ends with
    // `file_suffix` (letter case as written) at an offset of `from` or more.
    HookedFiles(Call call, std::string file_suffix, std::uint64_t from, std::function<void()> hook)
        : call_(call), suffix_(std::move(file_suffix)), from_(from), hook_(std::move(hook)),
          previous_(host::use_files(this)) {}
    ~HookedFiles() override { host::use_files(previous_); }
    HookedFiles(const HookedFiles&) = delete;
    HookedFiles& operator=(const HookedFiles&) = delete;

    bool hooked() const { return done_; }

    int open(const std::string& path, const host::Opening& how, host::Opened* out) override {
        int err = real().open(path, how, out);
        if (err == 0) paths_[out->fd] = path;
        return err;
    }
    int read(int fd, void* to, std::size_t n, std::size_t* got) override { return real().read(fd, to, n, got); }
    int write(int fd, const void* from, std::size_t n, std::size_t* put) override {
        return real().write(fd, from, n, put);
    }
    int seek(int fd, std::int64_t offset, int origin, std::int64_t* at) override {
        return real().seek(fd, offset, origin, at);
    }
    int make_read_only(int fd) override { return real().make_read_only(fd); }
    int read_at(int fd, void* to, std::size_t n, std::uint64_t at, std::size_t* got) override {
        reach(read_call, fd, at);
        return real().read_at(fd, to, n, at, got);
    }
    int write_at(int fd, const void* from, std::size_t n, std::uint64_t at, std::size_t* put) override {
        reach(write_call, fd, at);
        return real().write_at(fd, from, n, at, put);
    }
    int size(int fd, std::uint64_t* bytes) override { return real().size(fd, bytes); }
    int truncate(int fd, std::uint64_t bytes) override { return real().truncate(fd, bytes); }
    int lock_range(int fd, std::uint64_t at, std::uint64_t length, Hold hold) override {
        return real().lock_range(fd, at, length, hold);
    }
    int share(int fd, const host::Sharing& how) override { return real().share(fd, how); }
    int close(int fd) override {
        paths_.erase(fd);
        return real().close(fd);
    }
    int map(int fd, std::uint64_t bytes, const void** at) override { return real().map(fd, bytes, at); }
    void unmap(const void* at, std::uint64_t bytes) override { real().unmap(at, bytes); }

private:
    static host::Files& real() { return host::native_files(); }
    void reach(Call call, int fd, std::uint64_t at) {
        if (done_ || call != call_ || at < from_) return;
        std::string& path = paths_[fd];
        if (path.empty()) path = opened_before(fd);
        if (path.size() < suffix_.size() || path.compare(path.size() - suffix_.size(), suffix_.size(), suffix_) != 0)
            return;
        done_ = true;
        hook_();
    }

    // The path of a file opened before the seam came in force.
    static std::string opened_before(int fd) {
        char path[4096];
        ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
        return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
    }

    Call call_;
    std::string suffix_;
    std::uint64_t from_;
    std::function<void()> hook_;
    bool done_ = false;
    host::Files* previous_;
    std::map<int, std::string> paths_;
};

}  // namespace gesterr::test
