/*
 * Runs the native functions FT_INT86, FT_PEEK, FT_INP and FT_OUTP against a machine laid out from
 * profile text. The fixture boots an empty profile before each test; a test that needs known bytes
 * boots again with its own, and a hook stands in for an interrupt service until the fixture
 * removes it. Arguments go in as loosely typed values, so much of the checking is about reduction
 * to 16 bits and refusal of wrong kinds. Results are compared as text through show().
 */
#include <cmath>
#include <limits>

#include "platform/pc/facts.h"
#include "platform/pc/machine.h"
#include "platform/pc/memory.h"
#include "probes/kit.h"
#include "tests/probes/machine_state.h"

namespace gesterr::probes::testing {
namespace {

using Kit = MachineState;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// No service answers it and no vector leads anywhere: the registers come
// back as they were loaded.
constexpr int kUnanswered = 0xF1;

// A number taken as a 16-bit integer, seen through a register that comes
// back as loaded, signed.
struct Reduction {
    Value in;
    double out;
};
// Numbers drop their fraction and keep the low 16 bits, read as signed: 70000.9 becomes 70000,
// less 65536 is 4464, and 65535 becomes -1. Numbers too large to reduce, NaN, infinities and
// values that are not numbers all load as 0.
const Reduction reductions[] = {
    {0, 0},          {1, 1},          {32767, 32767},   {32768, -32768},     {65535, -1},
    {65536, 0},      {70000.9, 4464}, {-1, -1},         {-1.9, -1},          {-32768, -32768},
    {-65537, -1},    {4294967297.0, 1}, {1e300, 0},     {-1e300, 0},         {kNaN, 0},
    {kInf, 0},       {-kInf, 0},      {Value(), 0},     {"1234", 0},         {true, 0},
    {Value::array({1}), 0},
};

TEST_F(Kit, RegistersAreLoadedAsSixteenBitWordsAndReturnSigned) {
    for (const auto& c : reductions) {
        // Copies of an array value share its elements: the call gets a copy of regs in its
        // argument list, yet the results are read from regs itself.
        Value regs = registers();
        for (std::size_t i = 1; i <= 9; ++i) regs.store(i, c.in);
        ASSERT_TRUE(FT_INT86({kUnanswered, regs}).logical());
        for (std::size_t i = 1; i <= 9; ++i) EXPECT_EQ(show(regs.at(i)), show(c.out)) << show(c.in) << " element " << i;
        // Element 10 was left NIL, so this 0 was written by the call and not kept from the input.
        EXPECT_EQ(show(regs.at(R_FLAGS)), "0") << "FLAGS is not loaded";
    }
}

TEST_F(Kit, EveryRegisterGoesInAndComesBackInItsElement) {
    pc::Registers seen;
    hook(kUnanswered, [&](pc::Registers& r) {
        seen = r;
        // The values cross the sign boundary on purpose: FFFFh must come back as -1 and 8000h as
        // -32768, while 0246h in the flags comes back as 582.
        r = {0xFFFF, 0x8000, 3, 4, 5, 6, 7, 8, 9, 0x0246};
        return true;
    });
    Value regs = Value::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ASSERT_TRUE(FT_INT86({kUnanswered, regs}).logical());
    EXPECT_EQ((std::vector<int>{seen.ax, seen.bx, seen.cx, seen.dx, seen.si, seen.di, seen.bp, seen.ds, seen.es}),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(seen.flags, 0) << "element 10 is not read";
    EXPECT_EQ(show(regs), "{-1, -32768, 3, 4, 5, 6, 7, 8, 9, 582}");
}

TEST_F(Kit, InterruptNumberSelectsItsVectorByTheLowByte) {
    // The two bytes form a little-endian word, 4461h, which interrupt 11h returns in AX.
    boot("[memory]\n0040:0010 = 61h 44h");
    // Each reduces to 11h: 111h loses its high byte, -EFh is -239 and 256 - 239 is 17, and 17.75
    // loses its fraction.
    for (Value n : {Value(0x11), Value(0x111), Value(-0xEF), Value(0x11 + 0.75)}) {
        Value regs = registers();
        ASSERT_TRUE(FT_INT86({n, regs}).logical());
        EXPECT_EQ(show(regs.at(R_AX)), show(0x4461)) << show(n);
    }
}

TEST_F(Kit, MalformedCallsReturnFalseAndLeaveTheArray) {
    // The rows share the elements of this one array, so a stray write by a refused call shows up
    // in the check after it.
    const Value untouched = Value::array({7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
    struct Call {
        const char* what;
        std::vector<Value> args;
    };
    const Call calls[] = {
        {"no argument", {}},
        {"one argument", {0x11}},
        {"three arguments", {0x11, untouched, 0}},
        {"a string as interrupt", {"17", untouched}},
        {"NIL as interrupt", {Value(), untouched}},
        {"a logical as interrupt", {true, untouched}},
        {"a number as registers", {0x11, 5}},
        {"a string as registers", {0x11, "registers"}},
        {"NIL as registers", {0x11, Value()}},
    };
    for (const auto& c : calls) {
        EXPECT_EQ(show(call(FT_INT86, c.args)), ".F.") << c.what;
        EXPECT_EQ(show(untouched), "{7, 7, 7, 7, 7, 7, 7, 7, 7, 7}") << c.what;
    }
}

TEST_F(Kit, AShortArrayTakesWhatFitsAndIsNotGrown) {
    boot("[memory]\n0040:0010 = 61h 44h");
    // AX loads as 0 from the NIL and comes back as 4461h, 17505. The other three come back as
    // loaded, and the registers past element 4 have nowhere to go.
    Value regs = Value::array({Value(), 2, 3, 4});
    EXPECT_EQ(show(FT_INT86({pc::vec::kEquipment, regs})), ".T.");
    EXPECT_EQ(show(regs), "{17505, 2, 3, 4}");
    // With no element to load from or store into, the call still counts as made and returns .T.
    Value none = Value::array();
    EXPECT_EQ(show(FT_INT86({pc::vec::kEquipment, none})), ".T.");
    EXPECT_EQ(LEN(none), 0u);
}

TEST_F(Kit, ARegisterArrayPassedByReferenceIsFilled) {
    boot("[memory]\n0040:0010 = 01h C0h");
    Value regs = Value::reference(registers());
    EXPECT_EQ(show(FT_INT86({pc::vec::kEquipment, regs})), ".T.");
    // The word is C001h, 49153 unsigned, and 49153 - 65536 is -16383.
    EXPECT_EQ(show(regs.at(R_AX)), "-16383");
}

TEST_F(Kit, PeekReadsRealModeMemory) {
    pc::poke(0x5A, 0x1234, 0x0010);  // physical 12350h
    pc::poke(0xA5, 0xFFFF, 0xFFFF);  // physical 10FFEFh wraps to FFEFh
    struct Case {
        std::vector<Value> args;
        double byte;
    };
    // Segment times 16 plus offset: 1234h:0010h and 1235h:0000h both reach 12350h. A third
    // argument is ignored. The failure answer is -1, which no byte from 0 to 255 can be mistaken
    // for.
    const Case cases[] = {
        {{0x1234, 0x0010}, 0x5A},  {{0x1235, 0x0000}, 0x5A},  {{0x1234 + 65536, 0x0010}, 0x5A},
        {{0x1234, 0x0010, "more"}, 0x5A}, {{-1, -1}, 0xA5},   {{0, 0xFFEF}, 0xA5},
        {{0x1234}, -1},            {{}, -1},                  {{"1234", 0x10}, -1},
        {{0x1234, Value()}, -1},   {{Value(), Value()}, -1},  {{0x1234, true}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(show(call(FT_PEEK, c.args)), show(c.byte)) << show(Value::array(c.args));
    // NaN and infinity are still numbers, so they reduce to 0 and read 0000:0000 instead of giving
    // -1.
    EXPECT_EQ(show(FT_PEEK({kNaN, kInf})), show(pc::peek(0, 0)));
}

TEST_F(Kit, InpReadsAnyPortAndOutpWritesOnlyTheFirst256) {
    boot("[cmos]\n10h = 42h\n17h = 5Ah");
    // Port 70h selects a CMOS register and port 71h reads it, so a read of 71h tells which index
    // was last written: 66 for register 10h, 90 for 17h.
    EXPECT_EQ(show(FT_OUTP({0x70, pc::cmos::kDiskettes})), ".T.");
    EXPECT_EQ(show(FT_INP({0x71})), "66");
    // Port 256 is refused and writes nothing: the index stays 10h.
    EXPECT_EQ(show(FT_OUTP({256, 0x17})), ".F.");
    // Unlike the port of FT_INP, this one is not cut down to fit: 256 + 70h would otherwise reach
    // port 70h and move the index.
    EXPECT_EQ(show(FT_OUTP({256 + 0x70, 0x17})), ".F.");
    EXPECT_EQ(show(FT_OUTP({-1, 0x17})), ".F.");
    EXPECT_EQ(show(FT_INP({0x71})), "66");
    // Port 112 with value 23: 17h goes to port 70h.
    EXPECT_EQ(show(FT_OUTP({112, 23})), ".T.");
    EXPECT_EQ(show(FT_INP({0x71})), "90");
    EXPECT_EQ(show(FT_OUTP({0x70, 0x10 + 0x300})), ".T.") << "only the low 8 bits of the value";
    EXPECT_EQ(show(FT_INP({0x71 + 65536})), "66") << "the port taken as a 16-bit integer";
    EXPECT_EQ(show(FT_INP({0x71, "extra"})), "66");
}

TEST_F(Kit, BadPortArgumentsGiveTheNeutralAnswer) {
    boot("[cmos]\n10h = 42h");
    // Selects register 10h first, so that a refused call that wrote 17h all the same would change
    // the later read of 66.
    FT_OUTP({0x70, 0x10});
    const std::vector<Value> refused[] = {{}, {0x70}, {"70h", 0x17}, {0x70, "17h"}, {Value(), 0x17},
                                          {0x70, Value()}, {0x70, Value::array({0x17})}};
    for (const auto& args : refused) EXPECT_EQ(show(call(FT_OUTP, args)), ".F.") << show(Value::array(args));
    EXPECT_EQ(show(FT_INP({0x71})), "66") << "no refused write reached the index port";
    const std::vector<Value> unread[] = {{}, {Value()}, {"71h"}, {true}};
    for (const auto& args : unread) EXPECT_EQ(show(call(FT_INP, args)), "0") << show(Value::array(args));
    // These are numbers, so they are accepted and reduced to 0, where a string or NIL in the same
    // place is refused.
    EXPECT_EQ(show(FT_OUTP({kNaN, kNaN})), ".T.") << "port 0, value 0";
    EXPECT_EQ(show(FT_OUTP({1e300, -1e300})), ".T.");
    EXPECT_EQ(show(FT_INP({kNaN})), "0");
    EXPECT_EQ(show(FT_INP({-kInf})), "0");
}

}  // namespace
}  // namespace gesterr::probes::testing
