// The dBASE III memo file (.DBT) beside a table: 512-byte blocks, block 0 a
// header holding the next free block, each memo starting on a block and ended
// by 1Ah 1Ah (a single 1Ah is accepted when reading). A rewritten memo is
// appended after the file's last block; old blocks are not reused. Reads stay
// within the file: a block number past its end is a fault, never a read out
// of bounds.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/db/dbf.h"

namespace gesterr::db {

class MemoFile {
public:
    // Opens the memo file (read-only or read-write). Returns it, or null with
    // *fault set: os with the DOS error, or corrupt for a file shorter than
    // the header's next-free field.
    static std::unique_ptr<MemoFile> open(const std::string& host_path, bool read_only,
                                          Fault* fault);
    // Writes an empty memo file (next free block 1). Returns the fault.
    static Fault create(const std::string& host_path);

    ~MemoFile();
    MemoFile(const MemoFile&) = delete;
    MemoFile& operator=(const MemoFile&) = delete;

    // The memo starting at `block`, without its end mark. A memo that runs
    // to the end of the file without a mark ends there. "" with *fault
    // (corrupt) for a block outside the file.
    std::string read(std::uint32_t block, Fault* fault);
    // Appends `text` as a new memo and returns its first block, or 0 with
    // *fault set.
    std::uint32_t append(const std::string& text, Fault* fault);

private:
    MemoFile() = default;
    File file_;
    bool read_only_ = false;
    std::uint64_t file_size_ = 0;  // grows with each memo appended
};

}  // namespace gesterr::db
