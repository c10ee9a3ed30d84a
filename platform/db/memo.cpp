#include "platform/db/memo.h"

#include <algorithm>
#include <cstring>

#include "platform/db/fileio.h"

namespace gesterr::db {
namespace {

constexpr std::uint64_t kBlock = 512;
constexpr char kEnd = 0x1A;

Fault corrupt(const char* what) { return Fault{Fault::corrupt, 0, what}; }

}  // namespace

std::unique_ptr<MemoFile> MemoFile::open(const std::string& host_path, bool read_only,
                                         Fault* fault) {
    std::unique_ptr<MemoFile> m(new MemoFile());
    m->read_only_ = read_only;
    m->file_ = File::open(host_path, read_only ? HostFiles::read_only : HostFiles::read_write, fault);
    if (*fault) return nullptr;
    m->file_size_ = m->file_.size();
    if (m->file_size_ < 4) {
        *fault = corrupt("memo file shorter than its header");
        return nullptr;
    }
    return m;
}

Fault MemoFile::create(const std::string& host_path) {
    unsigned char h[kBlock] = {};
    put32(h, 1);
    h[16] = 0x03;
    Fault f;
    File file = File::open(host_path, HostFiles::create, &f);
    if (f) return f;
    f = file.truncate(0);
    if (!f) f = file.write(h, sizeof h, 0);
    Fault closed = file.close();
    return f ? f : closed;
}

MemoFile::~MemoFile() = default;

std::string MemoFile::read(std::uint32_t block, Fault* fault) {
    *fault = {};
    std::uint64_t at = block * kBlock;
    if (block < 1 || at >= file_size_) {
        *fault = corrupt("memo block outside the memo file");
        return "";
    }
    std::string text;
    char buf[kBlock * 8];
    while (at < file_size_) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, file_size_ - at));
        if (file_.read(buf, n, at)) {
            *fault = Fault{Fault::os, 30, ""};
            return "";
        }
        if (const void* end = std::memchr(buf, kEnd, n)) {
            text.append(buf, static_cast<std::size_t>(static_cast<const char*>(end) - buf));
            return text;
        }
        text.append(buf, n);
        at += n;
    }
    return text;
}

std::uint32_t MemoFile::append(const std::string& text, Fault* fault) {
    *fault = {};
    if (read_only_) {
        *fault = Fault{Fault::os, 5, ""};
        return 0;
    }
    // A new memo goes after the last block of the file, whatever the header's
    // next free block says: a stale header would otherwise have it overwrite
    // memos still in use, and a damaged one write far past the end.
    std::uint64_t block = std::max<std::uint64_t>(1, (file_size_ + kBlock - 1) / kBlock);
    std::uint64_t at = block * kBlock;
    // The last block is filled out so that the file stays a whole number of
    // blocks, as readers that read block by block expect.
    std::uint64_t blocks = (text.size() + 2 + kBlock - 1) / kBlock;
    if (block + blocks > 0xFFFFFFFFu) {
        *fault = Fault{Fault::os, 29, ""};  // the block numbers are full: as a full disk
        return 0;
    }
    std::string out = text;
    out.append(2, kEnd);
    out.resize(static_cast<std::size_t>(blocks * kBlock), '\0');
    if ((*fault = file_.write(out.data(), out.size(), at))) return 0;
    file_size_ = at + out.size();
    unsigned char h[4];
    put32(h, static_cast<std::uint32_t>(block + blocks));
    if ((*fault = file_.write(h, sizeof h, 0))) return 0;
    return static_cast<std::uint32_t>(block);
}

}  // namespace gesterr::db
