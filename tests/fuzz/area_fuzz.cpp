// Fuzz target: an arbitrary table, memo file and index (one input, framed)
// opened through the work areas, walked in index and natural order with
// every field read, memos included, and sought. Every failure must reach the
// error block as a run-time error; anything else (a crash, a hang, a read
// out of bounds, an exception past the work areas) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/db/workarea.h"
#include "platform/dos/dos.h"
#include "platform/rt/error.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/support/temp_folder.h"

using namespace gesterr;

namespace {

void read_fields() {
    for (int f = 1; f <= FCOUNT(); ++f) FIELDGET(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const test::TempFolder folder("gesterr_fuzz_area-");
    static const Value gives_up = Value::block([](std::span<Value>) { return Value(false); });
    auto parts = fuzz::unframe(data, size, 3);
    const char* names[] = {"T.DBF", "T.DBT", "T.NTX"};
    for (std::size_t i = 0; i < 3; ++i)
        if (!fuzz::write_file((folder / names[i]).string(), reinterpret_cast<const std::uint8_t*>(parts[i].data()),
                              parts[i].size()))
            return 0;
    ERRORBLOCK(gives_up);
    if (__DBUSE(true, {}, dos::dos_path((folder / "T.DBF").string()), {}, false, true)) {
        __DBSETIND(dos::dos_path((folder / "T.NTX").string()));
        int steps = 0;
        for (DBGOTOP(); !DBEOF() && steps < 3000; DBSKIP(), ++steps) read_fields();
        for (DBGOBOTTOM(); !BOF() && steps < 6000; DBSKIP(-1), ++steps) read_fields();
        DBGOTOP();
        if (FCOUNT() > 0) DBSEEK(FIELDGET(1));
        DBSEEK("M");
        DBSEEK(Value(1.0), true);
        DBSETORDER(0);
        for (int r = 1; r <= LASTREC() && r <= 200; ++r) {
            DBGOTO(r);
            read_fields();
        }
    }
    db::close_all();
    return 0;
}
