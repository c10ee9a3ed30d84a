// A double of the host's file seam: the host's own calls, counted by kind,
// with one chosen call made to fail, with a DOS error or by storing only
// half of the bytes a write asks for. In force for the object's life, for
// every open file alike: the work areas', the DOS handles', the report's.
#pragma once
#include <array>
#include <cstddef>
#include <map>
#include <string>

#include "platform/host/files.h"

namespace gesterr::test {

class FaultyFiles final : public host::Files {
public:
    // Reads and writes at an offset and at the position count alike.
    enum Call { open_call, read_call, write_call, size_call, truncate_call, lock_call, share_call, close_call,
                seek_call, kinds };

    // With `maps`, files are mapped as the host maps them; otherwise the
    // seam cannot map, and every byte is read through the counted calls.
    enum Maps { reads_only, maps };
    explicit FaultyFiles(Maps mapping = reads_only) : maps_(mapping == maps), previous_(host::use_files(this)) {}
    ~FaultyFiles() override { host::use_files(previous_); }
    FaultyFiles(const FaultyFiles&) = delete;
    FaultyFiles& operator=(const FaultyFiles&) = delete;

    // Call number `nth` (from 1) of `kind` answers `dos_error`; a write
    // with dos_error 0 stores half of its bytes and answers success.
    void fail(Call kind, int nth, int dos_error) {
        kind_ = kind;
        nth_ = nth;
        dos_error_ = dos_error;
        every_ = false;
    }
    // The next call of `kind` answers `dos_error`.
    void fail_next(Call kind, int dos_error) { fail(kind, calls_[kind] + 1, dos_error); }
    // The next call of `kind` and every one after it answer `dos_error`: a
    // disk that takes nothing more, a file that cannot be moved in.
    void fail_from_now(Call kind, int dos_error) {
        fail_next(kind, dos_error);
        every_ = true;
    }
    // Counts anew from 0, with no call set to fail.
    void reset() {
        calls_.fill(0);
        nth_ = 0;
        every_ = false;
        failed_ = false;
    }
    int calls(Call kind) const { return calls_[kind]; }
    bool failed() const { return failed_; }
    // The host path of the file whose call failed.
    const std::string& failed_path() const { return failed_path_; }

    int open(const std::string& path, const host::Opening& how, host::Opened* out) override {
        if (hit(open_call, path)) return dos_error_;
        int err = real().open(path, how, out);
        if (err == 0) paths_[out->fd] = path;
        return err;
    }
    int read(int fd, void* to, std::size_t n, std::size_t* got) override {
        if (hit(read_call, fd)) return dos_error_;
        return real().read(fd, to, n, got);
    }
    int write(int fd, const void* from, std::size_t n, std::size_t* put) override {
        if (hit(write_call, fd)) {
            if (dos_error_ != 0) return dos_error_;
            return real().write(fd, from, n / 2, put);
        }
        return real().write(fd, from, n, put);
    }
    int seek(int fd, std::int64_t offset, int origin, std::int64_t* at) override {
        if (hit(seek_call, fd)) return dos_error_;
        return real().seek(fd, offset, origin, at);
    }
    int make_read_only(int fd) override { return real().make_read_only(fd); }
    int read_at(int fd, void* to, std::size_t n, std::uint64_t at, std::size_t* got) override {
        if (hit(read_call, fd)) return dos_error_;
        return real().read_at(fd, to, n, at, got);
    }
    int write_at(int fd, const void* from, std::size_t n, std::uint64_t at, std::size_t* put) override {
        if (hit(write_call, fd)) {
            if (dos_error_ != 0) return dos_error_;
            return real().write_at(fd, from, n / 2, at, put);
        }
        return real().write_at(fd, from, n, at, put);
    }
    int size(int fd, std::uint64_t* bytes) override {
        if (hit(size_call, fd)) return dos_error_;
        return real().size(fd, bytes);
    }
    int truncate(int fd, std::uint64_t bytes) override {
        if (hit(truncate_call, fd)) return dos_error_;
        return real().truncate(fd, bytes);
    }
    int lock_range(int fd, std::uint64_t at, std::uint64_t length, Hold hold) override {
        if (hit(lock_call, fd)) return dos_error_;
        return real().lock_range(fd, at, length, hold);
    }
    int share(int fd, const host::Sharing& how) override {
        if (hit(share_call, fd)) return dos_error_;
        return real().share(fd, how);
    }
    int close(int fd) override {
        // The descriptor is given back whatever the answer.
        bool fails = hit(close_call, fd);
        paths_.erase(fd);
        int err = real().close(fd);
        return fails ? dos_error_ : err;
    }
    int map(int fd, std::uint64_t bytes, const void** at) override {
        return maps_ ? real().map(fd, bytes, at) : Files::map(fd, bytes, at);
    }
    void unmap(const void* at, std::uint64_t bytes) override { real().unmap(at, bytes); }

private:
    static host::Files& real() { return host::native_files(); }
    bool hit(Call kind, const std::string& path) {
        ++calls_[kind];
        bool now = kind == kind_ && nth_ > 0 && (every_ ? calls_[kind] >= nth_ : calls_[kind] == nth_);
        if (now) {
            failed_ = true;
            failed_path_ = path;
        }
        return now;
    }
    bool hit(Call kind, int fd) { return hit(kind, paths_[fd]); }

    bool maps_;
    host::Files* previous_;
    std::array<int, kinds> calls_{};
    Call kind_ = open_call;
    int nth_ = 0;
    int dos_error_ = 0;
    bool every_ = false;
    bool failed_ = false;
    std::string failed_path_;
    std::map<int, std::string> paths_;  // of the files open through this seam
};

}  // namespace gesterr::test
