// The dBASE III memo file (.DBT) beside a table: 512-byte blocks, block 0 a
// header holding the next free block, each memo starting on a block and ended
// by 1Ah 1Ah (a single 1Ah is accepted when reading). A rewritten memo is
// appended after the file's last block; old blocks are not reused. Reads stay
// within the file: a block number past its end is a corruption, never a read
// out of bounds. Every failure throws a Failure.
//
// A memo file shared with other processes places new memos under its
// allocation lock (a write hold on byte kRangeLocks): the next free block is
// read from the header under the lock, the memo written there (or after the
// file's last block, when that lies further), and the header's next free
// block written back before the lock is given back. A block past the size
// last measured is read after the size is measured again, so that memos that
// other processes wrote since read whole.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/db/internal/dbf.h"

namespace gesterr::db {

// The longest text of the run time: a memo is never read past it.
constexpr std::size_t kMemoLimit = 65535;

class MemoFile {
public:
    // Opens the memo file (read-only or read-write; `shared` with other
    // processes that write to it, else denying every other open, as its
    // table's exclusive open does). Throws EDB_OPEN with the DOS error, or
    // unsupported for a header of another format (a version byte other than
    // 00h and 03h, blocks other than 512 bytes), or EDB_CORRUPTION for a
    // file shorter than the header's next-free field.
    static std::unique_ptr<MemoFile> open(const std::string& host_path, bool read_only, bool shared);
    // Writes an empty memo file (next free block 1). Throws EDB_CREATE or
    // EDB_WRITE.
    static void create(const std::string& host_path);

    ~MemoFile();
    MemoFile(const MemoFile&) = delete;
    MemoFile& operator=(const MemoFile&) = delete;

    // The memo starting at `block`, without its end mark, and at most its
    // first kMemoLimit characters. A memo that runs to the end of the file
    // without a mark ends there. Throws EDB_CORRUPTION for a block outside
    // the file, EDB_READ.
    std::string read(std::uint32_t block);
    // Appends `text` as a new memo and returns its first block. Throws
    // EDB_WRITE (DOS error 5 on a memo file opened read-only; 29 when the
    // block numbers are used up; 33 when the allocation lock stayed held by
    // another process for about a second).
    std::uint32_t append(const std::string& text);

private:
    MemoFile() = default;
    void check_layout() const;
    std::uint64_t next_block();  // where the next memo goes
    File file_;
    bool read_only_ = false;
    bool shared_ = false;
    std::uint64_t file_size_ = 0;  // as last measured, or grown by this open's memos
};

}  // namespace gesterr::db
