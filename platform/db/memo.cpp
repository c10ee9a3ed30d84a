#include "platform/db/internal/memo.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/db/internal/dbf.h"
#include "platform/db/internal/fileio.h"

namespace gesterr::db {
namespace {

constexpr std::uint64_t kBlock = 512;
constexpr char kEnd = 0x1A;

}  // namespace

std::unique_ptr<MemoFile> MemoFile::open(const std::string& host_path, bool read_only, bool shared) {
    std::unique_ptr<MemoFile> m(new MemoFile());
    m->read_only_ = read_only;
    m->shared_ = shared && !read_only;
    // The memo file of a table opened exclusively is as much its own.
    m->file_ = File::open(host_path, read_only ? HostFiles::read_only : HostFiles::read_write, !shared);
    // Opened after its table: a table open exclusively has no other writer
    // left, and a shared memo file is measured again where it matters.
    m->file_size_ = m->file_.size_at_open();
    if (m->file_size_ < 4) m->file_.corrupt("memo file shorter than its header");
    m->check_layout();
    return m;
}

void MemoFile::check_layout() const {
    // dBASE III leaves the header zero but for the next free block and,
    // from some writers, the version 03h at byte 16; later formats keep
    // their version there and their block size at bytes 20-21.
    unsigned char h[22] = {};
    file_.read(h, sizeof h, 0);
    if (h[16] != 0x00 && h[16] != 0x03) file_.unsupported("memo file version byte " + hex_byte(h[16]) + " not supported");
    if (unsigned size = get16(h + 20); size != 0 && size != kBlock)
        file_.unsupported("memo file of " + std::to_string(size) + "-byte blocks not supported");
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
    // Another process may have written memos since the size was measured:
    // the size is measured again before a block past it counts as outside,
    // and before a memo that runs to it counts as ended there.
    bool measured = false;
    auto measure_again = [&] {
        if (measured) return false;
        measured = true;
        std::uint64_t now = file_.size_now();
        bool grew = now > file_size_;
        file_size_ = std::max(file_size_, now);
        return grew;
    };
    if (block < 1 || (at >= file_size_ && (!measure_again() || at >= file_size_)))
        file_.corrupt("memo block outside the memo file");
    std::string text;
    char buf[kBlock * 8];
    while (text.size() < kMemoLimit && (at < file_size_ || (measure_again() && at < file_size_))) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, file_size_ - at));
        if (file_.read(buf, n, at) < n) file_.fail(EDB_READ, dos::kReadFault);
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

namespace {

// The allocation lock of a shared memo file for the life of the object.
class AllocationLock {
public:
    explicit AllocationLock(const File& file) : file_(file) {
        file_.lock_range_waiting(kRangeLocks, 1, HostFiles::write_hold, EDB_WRITE);
    }
    ~AllocationLock() { file_.lock_range(kRangeLocks, 1, HostFiles::release); }
    AllocationLock(const AllocationLock&) = delete;
    AllocationLock& operator=(const AllocationLock&) = delete;

private:
    const File& file_;
};

}  // namespace

std::uint64_t MemoFile::next_block() {
    // Never below the end of the file as this open knows it, whatever the
    // header's next free block says: a stale or damaged header would
    // otherwise have the memo overwrite memos in use.
    std::uint64_t end = (file_size_ + kBlock - 1) / kBlock;
    if (!shared_) return std::max<std::uint64_t>(1, end);
    // Shared: the header and the size as other processes left them. A
    // writer that reserves its blocks in the header before it writes them
    // is followed; a next free block further than one longest memo past
    // the end is damage, and the end holds.
    unsigned char h[4];
    if (file_.read(h, sizeof h, 0) < sizeof h) file_.corrupt("memo file shorter than its header");
    file_size_ = std::max(file_size_, file_.size_now());
    end = std::max<std::uint64_t>(1, (file_size_ + kBlock - 1) / kBlock);
    std::uint64_t header = get32(h);
    return header > end && header <= end + kMemoLimit / kBlock + 1 ? header : end;
}

std::uint32_t MemoFile::append(const std::string& text) {
    if (read_only_) file_.fail(EDB_WRITE, dos::kAccessDenied);
    std::optional<AllocationLock> lock;
    if (shared_) lock.emplace(file_);
    std::uint64_t block = next_block();
    std::uint64_t at = block * kBlock;
    // The last block is filled out so that the file stays a whole number of
    // blocks, as readers that read block by block expect.
    std::uint64_t blocks = (text.size() + 2 + kBlock - 1) / kBlock;
    if (block + blocks > 0xFFFFFFFFu) file_.fail(EDB_WRITE, dos::kWriteFault);  // the block numbers are full: as a full disk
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
