/*
 * Supplies the probes with raw facts and decodes machine words. Results go into the array or
 * reference that the caller passes, so the caller must size the array beforehand; the return value
 * is a count, a logical or NIL. Registers and memory are reached through FT_INT86 and FT_PEEK, the
 * path and environment directly from the DOS layer.
 */
#include "probes/native.h"

#include "platform/dos/environment.h"
#include "platform/pc/facts.h"
#include "platform/rt/cp437.h"
#include "probes/kit.h"
#include "probes/support.h"

namespace gesterr {
using probes::argument;
using probes::word16;

std::string ORIGIN() { return dos::program_path(); }

Value GET_ENV_C(std::initializer_list<Value> args) {
    const auto& strings = dos::environment();
    const Value& into = argument(args, 1);
    if (into.is_array())
        for (std::size_t i = 0; i < strings.size(); ++i) into.store(i + 1, strings[i]);
    // The full count is returned even when no array was passed or it was too short, which lets
    // GET_ENV ask for the size first.
    return strings.size();
}

Value LIT_BYTE_C(std::initializer_list<Value> args) {
    const unsigned word = word16(argument(args, 1));
    const Value& into = argument(args, 2);
    // Bit 0 tells whether there are diskette drives at all, and bits 6 and 7 hold their number
    // less one. For 4263h the four results are 2 drives, 1 serial port, 1 parallel port and
    // coprocessor 1.
    into.store(1, word & 1 ? (word >> 6 & 3) + 1 : 0);
    into.store(2, word >> 9 & 7);
    into.store(3, word >> 14 & 3);
    into.store(4, word >> 1 & 1);
    return {};
}

Value DRIVE_C(std::initializer_list<Value> args) {
    Value regs = Value::array_of(10);
    regs.store(R_AX, 0x3600);
    regs.store(R_DX, word16(argument(args, 1)));
    FT_INT86({pc::vec::kDos, regs});
    const Value& into = argument(args, 2);
    into.store(1, word16(regs.at(R_CX)));
    // word16 removes the sign of the register array: FFFFh arrives as -1 and is stored as 65535,
    // the value INFO_DRIVE tests for.
    into.store(2, word16(regs.at(R_AX)));
    into.store(3, word16(regs.at(R_BX)));
    into.store(4, word16(regs.at(R_DX)));
    return {};
}

Value ETAT_K_C(std::initializer_list<Value> args) {
    const Value& into = argument(args, 1);
    const int bits[] = {pc::shift::kInsert, pc::shift::kCapsLock, pc::shift::kNumLock,
                        pc::shift::kScrollLock};
    // One read a toggle: the keyboard interrupt may change the byte between
    // two of them, as on the machine itself.
    for (std::size_t i = 0; i < 4; ++i) {
        int shift_state = static_cast<int>(FT_PEEK({pc::kBiosDataSegment, pc::bda::kShiftState}).num());
        into.store(i + 1, (shift_state & bits[i]) != 0);
    }
    return {};
}

Value LIT_PRT_C(std::initializer_list<Value> args) {
    const unsigned s = word16(argument(args, 1)) & 0xFF;
    auto both = [s](unsigned bits) { return (s & bits) == bits; };
    // Ready needs bits 7 and 4 together and is tested first, so B8h is ready although it also
    // holds both bits of 28h. 80h alone falls through to the last text.
    bool ready = both(0x90);
    std::string text = ready          ? "Prête"_cp
                       : both(0x28)   ? "Plus de papier"_cp
                       : !(s & 0x80)  ? "Non disponible"_cp
                                      : "Abscente"_cp;
    if (Ref cell = argument(args, 2).cell()) *cell = Value(text);
    return ready;
}

}  // namespace gesterr
