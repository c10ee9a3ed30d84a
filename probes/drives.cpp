/*
 * Asks DOS, the CMOS and the printer interrupt about drives and printers and turns the raw answers
 * into sizes and texts. Each interrupt call here works on a fresh ten-element register array:
 * inputs are stored, FT_INT86 overwrites the same array, and the answer is read back from it.
 * INFO_DRIVE and IS_PRINTER leave the raw decoding to DRIVE_C and LIT_PRT_C.
 */
#include "probes/drives.h"

#include "platform/pc/facts.h"
#include "platform/rt/cp437.h"
#include "probes/kit.h"
#include "probes/native.h"
#include "probes/support.h"

namespace gesterr {
namespace {

// Appends `label` and the text of diskette type `code` to the list, unless
// the code says there is no drive.
void SEARCH_LEC(const Value& list, int code, const std::string& label) {
    static const std::string types[] = {"", " 5.25'' - 360 KO", " 5.25'' - 1.2 MO",
                                        " 3.5'' - 720 KO", " 3.5'' - 1.44 MO"};
    // Codes above 4 take the fallback text before the table is indexed, so five entries serve
    // every nibble.
    std::string text = label + (code <= 4 ? types[code] : " Indéterminé"_cp);
    if (code != 0) list.array_ref()->push_back(text);
}

}  // namespace

std::string CURDRIVE() {
    std::string drive;
    Value regs = Value::array_of(10);
    // Function 19h returns the drive in AL counting from 0, so 2 becomes "C:".
    regs.store(R_AX, 0x1900);
    if (FT_INT86({pc::vec::kDos, regs}).logical())
        drive = std::string(1, static_cast<char>('A' + probes::low_byte(regs.at(R_AX)))) + ":";
    return drive;
}

Value INFO_DRIVE(const Value& drive) {
    Value record = Value::array_of(4);
    DRIVE_C({drive.is_number() ? drive : Value(0), record});
    double total = 0, free = 0;
    // 65535 sectors per cluster marks an invalid drive, and both sizes then stay 0. Otherwise 512
    // bytes * 4 sectors * 60000 clusters gives 122880000.
    if (record.at(2).num() < 65535) {
        total = record.at(1).num() * record.at(2).num() * record.at(4).num();
        free = record.at(1).num() * record.at(2).num() * record.at(3).num();
    }
    return Value::array({total, free});
}

Value INFO_LECTE() {
    Value list = Value::array();
    if (!FT_OUTP({pc::cmos::kIndexPort, pc::cmos::kDiskettes}).logical()) {
        list.array_ref()->push_back("Non déterminé"_cp);
        return list;
    }
    const int b = static_cast<int>(FT_INP({pc::cmos::kDataPort}).num());
    // The high nibble is A:, the low one B:, so 40h yields the single line "A: 3.5'' - 1.44 MO".
    SEARCH_LEC(list, b >> 4, "A:");
    SEARCH_LEC(list, b & 0x0F, "B:");
    return list;
}

bool IS_PRINTER(const Value& printer, const Value& status) {
    if (Ref cell = status.cell()) *cell = Value("Erreur");
    bool ready = false;
    const Value number = printer.is_nil() ? Value(1) : printer;
    if (number.is_number() && number.num() > 0 && number.num() < 4) {
        Value regs = Value::array_of(10);
        regs.store(R_AX, 0x0200);
        // The interrupt counts printers from 0, the caller from 1.
        regs.store(R_DX, number.num() - 1);
        if (FT_INT86({pc::vec::kPrinter, regs}).logical())
            ready = LIT_PRT_C({probes::high_byte(regs.at(R_AX)), status}).logical();
    }
    return ready;
}

}  // namespace gesterr
