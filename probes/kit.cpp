/*
 * Carries calls from the probes to the emulated machine: arguments are checked for count and kind,
 * reduced to 16 bits by word16, and handed to the pc functions. A call that fails the check
 * returns a fixed value before the machine is touched.
 */
#include "probes/kit.h"

#include "platform/pc/machine.h"
#include "platform/pc/memory.h"
#include "probes/support.h"

namespace gesterr {
using probes::argument;
using probes::signed16;
using probes::word16;

Value FT_INT86(std::initializer_list<Value> args) {
    if (args.size() != 2 || !argument(args, 1).is_number() || !argument(args, 2).is_array())
        return false;
    const Value& regs = argument(args, 2);
    pc::Registers r;
    // The order must match the Register enum, since slot i is loaded from element i + 1. FLAGS is
    // an output only, hence nine registers in and ten out.
    std::uint16_t* loaded[] = {&r.ax, &r.bx, &r.cx, &r.dx, &r.si, &r.di, &r.bp, &r.ds, &r.es};
    for (std::size_t i = 0; i < 9; ++i) *loaded[i] = word16(regs.at(i + 1));
    // An interrupt that no service answers returns all the same, with the
    // registers as they were loaded: the call was issued either way.
    pc::int86(word16(argument(args, 1)), r);
    const std::uint16_t returned[] = {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es, r.flags};
    // Results overwrite the caller's own array. F000h comes back as -4096, which word16 turns into
    // F000h again.
    for (std::size_t i = 0; i < 10; ++i) regs.store(i + 1, signed16(returned[i]));
    return true;
}

Value FT_PEEK(std::initializer_list<Value> args) {
    if (args.size() < 2 || !argument(args, 1).is_number() || !argument(args, 2).is_number())
        return -1;
    return pc::peek(word16(argument(args, 1)), word16(argument(args, 2)));
}

Value FT_INP(std::initializer_list<Value> args) {
    // A missing argument reads as NIL, so this test covers it too.
    if (!argument(args, 1).is_number()) return 0;
    return pc::inp(word16(argument(args, 1)));
}

Value FT_OUTP(std::initializer_list<Value> args) {
    if (args.size() < 2 || !argument(args, 1).is_number() || !argument(args, 2).is_number())
        return false;
    std::uint16_t port = word16(argument(args, 1));
    // The limit applies after the reduction to 16 bits: -1 becomes 65535 and is refused.
    if (port > 255) return false;
    pc::outp(port, static_cast<std::uint8_t>(word16(argument(args, 2))));
    return true;
}

}  // namespace gesterr
