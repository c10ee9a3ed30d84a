#include "platform/db/internal/memo.h"

#include <algorithm>
#include <cstring>

#include "platform/db/internal/fileio.h"

namespace gesterr::db {
namespace {

constexpr std::uint64_t kBlock = 512;
constexpr char kEnd = 0x1A;

}  // namespace

std::unique_ptr<MemoFile> MemoFile::open(const std::string& host_path, bool read_only) {
    std::unique_ptr<MemoFile> m(new MemoFile());
    m->read_only_ = read_only;
    m->file_ = File::open(host_path, read_only ? HostFiles::read_only : HostFiles::read_write);
    m->file_size_ = m->file_.size();
    if (m->file_size_ < 4) m->file_.corrupt("memo file shorter than its header");
    return m;
}

void MemoFile::create(const std::string& host_path) {
    unsigned char h[kBlock] = {};
    put32(h, 1);
    h[16] = 0x03;
    File file = File::open(host_path, HostFiles::create);
    file.empty();
    file.write(h, sizeof h, 0);
    file.close();
}

MemoFile::~MemoFile() = default;

std::string MemoFile::read(std::uint32_t block) {
    std::uint64_t at = block * kBlock;
    if (block < 1 || at >= file_size_) file_.corrupt("memo block outside the memo file");
    std::string text;
    char buf[kBlock * 8];
    while (at < file_size_ && text.size() < kMemoLimit) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, file_size_ - at));
        if (file_.read(buf, n, at) < n) file_.fail(EDB_READ, 30);  // read fault
        if (const void* end = std::memchr(buf, kEnd, n)) {
            text.append(buf, static_cast<std::size_t>(static_cast<const char*>(end) - buf));
            break;
        }
        text.append(buf, n);
        at += n;
    }
    if (text.size() > kMemoLimit) text.resize(kMemoLimit);
    return text;
}

std::uint32_t MemoFile::append(const std::string& text) {
    if (read_only_) file_.fail(EDB_WRITE, 5);
    // A new memo goes after the last block of the file, whatever the header's
    // next free block says: a stale header would otherwise have it overwrite
    // memos still in use, and a damaged one write far past the end.
    std::uint64_t block = std::max<std::uint64_t>(1, (file_size_ + kBlock - 1) / kBlock);
    std::uint64_t at = block * kBlock;
    // The last block is filled out so that the file stays a whole number of
    // blocks, as readers that read block by block expect.
    std::uint64_t blocks = (text.size() + 2 + kBlock - 1) / kBlock;
    if (block + blocks > 0xFFFFFFFFu) file_.fail(EDB_WRITE, 29);  // the block numbers are full: as a full disk
    std::string out = text;
    out.append(2, kEnd);
    out.resize(static_cast<std::size_t>(blocks * kBlock), '\0');
    file_.write(out.data(), out.size(), at);
    file_size_ = at + out.size();
    unsigned char h[4];
    put32(h, static_cast<std::uint32_t>(block + blocks));
    file_.write(h, sizeof h, 0);
    return static_cast<std::uint32_t>(block);
}

}  // namespace gesterr::db
