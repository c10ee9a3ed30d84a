/*
 * Measures memory through interrupts and CMOS ports, and counts free file handles by using them
 * up. The probes share nothing, but two depend on order: MEM_EXT must select a CMOS register
 * before each read, and COUNT_HDLE must close all it opened.
 */
#include "probes/memory.h"

#include <vector>

#include "platform/dos/files.h"
#include "platform/pc/facts.h"
#include "probes/kit.h"
#include "probes/support.h"

namespace gesterr {

double MEM_CONV() {
    double kb = 0;
    Value regs = Value::array_of(10);
    regs.store(R_AX, 0);
    if (FT_INT86({pc::vec::kMemorySize, regs}).logical()) kb = regs.at(R_AX).num();
    return kb;
}

double MEM_EXT() {
    double kb = -1;
    if (!FT_OUTP({pc::cmos::kIndexPort, pc::cmos::kExtendedLow}).logical()) return kb;
    kb = FT_INP({pc::cmos::kDataPort}).num();
    FT_OUTP({pc::cmos::kIndexPort, pc::cmos::kExtendedHigh});
    // The second register is the high byte: 00h and 3Ch give 60 * 256 = 15360 KB.
    kb += 256 * FT_INP({pc::cmos::kDataPort}).num();
    return kb;
}

double EMS() {
    Value regs = Value::array_of(10);
    regs.store(R_AX, 0x3500 | pc::vec::kExpandedMemory);
    if (!FT_INT86({pc::vec::kDos, regs}).logical()) return -1;
    // DOS returned the vector's segment in ES; a device driver's name stands at a fixed offset
    // there.
    const std::string name = probes::peek_text(regs.at(R_ES), pc::kDeviceNameOffset, 8);
    if (name == "EMMXXXX0") return 1;
    if (name == "$MMXXXX0") return 2;
    if (name == "EMMQXXX0") return 3;
    return 0;
}

Value COUNT_HDLE() {
    int first = FCREATE("\\NUL");
    if (first == -1) return Value::array({0, -2});
    std::vector<int> handles{first};
    for (int h; (h = FCREATE("\\NUL")) != -1;) handles.push_back(h);
    const int obtained = static_cast<int>(handles.size());
    for (auto h = handles.rbegin(); h != handles.rend(); ++h) FCLOSE(*h);
    // With a first handle of 5 and 15 obtained, the second element is 19.
    return Value::array({obtained, first + obtained - 1});
}

}  // namespace gesterr
