// Fuzz target: an arbitrary file opened as a DBF table and every record
// read (up to a bound). A fault must come back as a Failure, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/db/internal/dbf.h"
#include "tests/fuzz/fuzz_file.h"

using namespace gesterr::db;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const gesterr::fuzz::ScratchFile scratch("dbf");
    const std::string& path = scratch.path();
    if (!gesterr::fuzz::write_file(path, data, size)) return 0;
    try {
        auto table = Table::open(path, Access{true, true});
        std::uint32_t last = std::min<std::uint32_t>(table->record_count(), 2000);
        volatile char sink = 0;
        for (std::uint32_t n = 1; n <= last; ++n) {
            const char* record = table->record(n);
            for (int i = 0; i < table->record_length(); ++i) sink = static_cast<char>(sink ^ record[i]);
        }
    } catch (const Failure&) {
    }
    return 0;
}
