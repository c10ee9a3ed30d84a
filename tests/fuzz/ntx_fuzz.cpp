// Fuzz target: an arbitrary file opened as an NTX index, its key
// expression compiled, walked both ways, searched and updated. Any outcome
// but a clean result, a Failure or an ExprError is a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/db/internal/keyexpr.h"
#include "platform/db/internal/ntx.h"
#include "tests/fuzz/fuzz_file.h"

using namespace gesterr;
using namespace gesterr::db;

namespace {

// Any name is a field; its first letter gives its type.
std::optional<KeyField> any_field(std::string_view, std::string_view name) {
    char type = name[0] == 'N' ? 'N' : name[0] == 'D' ? 'D' : name[0] == 'L' ? 'L' : 'C';
    return KeyField{0, type, type == 'D' ? 8 : type == 'L' ? 1 : 10, type == 'N' ? 2 : 0};
}

void exercise(Ntx& ntx) {
    try {
        KeyExpr e = KeyExpr::compile(ntx.expression(), any_field);
        e.key([&](int) { return Value(std::string("ABC")); });
    } catch (const ExprError&) {
    }
    int steps = 0;
    for (bool ok = ntx.first(); ok && steps < 5000; ok = ntx.next()) ++steps;
    for (bool ok = ntx.last(); ok && steps < 10000; ok = ntx.prev()) ++steps;
    std::string probe = ntx.first() ? ntx.key() : std::string("M");
    ntx.seek(probe);
    ntx.seek(probe.substr(0, 1));
    ntx.seek("");
    ntx.insert(probe, 7);
    ntx.insert("ZZZ", 8);
    ntx.remove(probe, 7);
    ntx.remove("ZZZ", 8);
    for (bool ok = ntx.first(); ok && steps < 15000; ok = ntx.next()) ++steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFile scratch("ntx");
    const std::string& path = scratch.path();
    if (!fuzz::write_file(path, data, size)) return 0;
    try {
        exercise(*Ntx::open(path, true));
    } catch (const Failure&) {
    }
    return 0;
}
