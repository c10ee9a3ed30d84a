/*
 * Checks the native helpers that decode equipment, printer and keyboard bits, read disk space,
 * list the environment and name the program. These functions give many of their results by storing
 * into an array or a variable passed by reference, so the tests look at the argument after the
 * call as well as at the return value. Wrong kinds and extreme numbers are fed in throughout, and
 * must be read as 0 or ignored without an error.
 */
#include <cmath>
#include <limits>

#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/pc/facts.h"
#include "platform/pc/memory.h"
#include "platform/rt/cp437.h"
#include "probes/native.h"
#include "tests/probes/machine_state.h"

namespace gesterr::probes::testing {
namespace {

using Native = MachineState;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Arguments of every wrong kind and every number that has no plain 16-bit
// form; none of them may raise or reach undefined behaviour.
const Value kOdd[] = {Value(), "text", true, Date{2448000}, Value::array({1}), kNaN, kInf, -kInf, 1e300, -1e300, -1, -65536.5};

TEST_F(Native, LitByteCDecodesTheEquipmentWord) {
    struct Case {
        Value word;
        const char* stored;
    };
    // In 4461h, bits 6 and 7 hold 1, which counts as 2 diskette drives because bit 0 is set; bits
    // 9 to 11 give 2, bits 14 and 15 give 1, and bit 1 gives 0. With bit 0 clear, 00C0h reports no
    // drives at all. Words are cut to 16 bits first, so -16383 and C001h decode alike.
    const Case cases[] = {
        {0, "{0, 0, 0, 0}"},       {0x4461, "{2, 2, 1, 0}"}, {-1, "{4, 7, 3, 1}"},
        {0xFFFF, "{4, 7, 3, 1}"},  {-16383, "{1, 0, 3, 0}"}, {0xC001, "{1, 0, 3, 0}"},
        {0x00C0, "{0, 0, 0, 0}"},  {0x0002, "{0, 0, 0, 1}"}, {0x4461 + 65536 + 0.5, "{2, 2, 1, 0}"},
        {"4461", "{0, 0, 0, 0}"},  {Value(), "{0, 0, 0, 0}"}, {kNaN, "{0, 0, 0, 0}"},
        {1e300, "{0, 0, 0, 0}"},   {-kInf, "{0, 0, 0, 0}"},
    };
    for (const auto& c : cases) {
        Value fields = Value::array_of(4);
        EXPECT_EQ(show(LIT_BYTE_C({c.word, fields})), "NIL");
        EXPECT_EQ(show(fields), c.stored) << show(c.word);
    }
}

TEST_F(Native, StoresGoWhereThereIsRoomAndNowhereElse) {
    // Only the first two of the four results fit; the rest are dropped and the array does not
    // grow.
    Value two = Value::array({"a", "b"});
    LIT_BYTE_C({0x4461, two});
    EXPECT_EQ(show(two), "{2, 2}");
    Value longer = Value::array_of(6);
    LIT_BYTE_C({0x4461, longer});
    EXPECT_EQ(show(longer), "{2, 2, 1, 0, NIL, NIL}");
    // A variable passed by reference takes each store in turn.
    Value variable = Value::reference("before");
    // The four results 4, 7, 3 and 1 overwrite one another in the variable, so the last one
    // remains.
    LIT_BYTE_C({0xFFFF, variable});
    EXPECT_EQ(show(variable), "1");
    Value by_reference = Value::reference(Value::array_of(4));
    LIT_BYTE_C({0x4461, by_reference});
    EXPECT_EQ(show(by_reference), "{2, 2, 1, 0}");
    for (const Value& odd : kOdd) {
        // An array would take the stores, and kOdd is shared by several tests: copies of an array
        // share its elements, so its contents would change for the tests that follow.
        if (odd.is_array()) continue;
        EXPECT_EQ(show(LIT_BYTE_C({0x4461, odd})), "NIL");
        EXPECT_EQ(show(ETAT_K_C({odd})), "NIL");
        EXPECT_EQ(show(DRIVE_C({3, odd})), "NIL");
    }
    EXPECT_EQ(show(LIT_BYTE_C({})), "NIL");
    EXPECT_EQ(show(ETAT_K_C({})), "NIL");
    EXPECT_EQ(show(DRIVE_C({})), "NIL");
}

TEST_F(Native, LitPrtCDecodesThePrinterStatus) {
    struct Case {
        Value status;
        std::string text;
        bool ready;
    };
    const std::string ready = "Prête"_cp, paper = "Plus de papier", busy = "Non disponible", absent = "Abscente";
    // The order of the checks matters. Bits 80h and 10h together mean ready, even in B8h, which
    // has the paper bits too. Next, 20h and 08h together mean out of paper, even in A8h. Then 80h
    // alone means absent, and whatever is left is busy, including a status that is not a usable
    // number.
    const Case cases[] = {
        {0x90, ready, true},   {0xB8, ready, true},    {0x190, ready, true},  {0xFF, ready, true},
        {-112, ready, true},   {0x28, paper, false},   {0x38, paper, false},  {0xA8, paper, false},
        {0x10, busy, false},   {0x00, busy, false},    {0x30, busy, false},   {0x80, absent, false},
        {0xC8, absent, false}, {0xD1, ready, true},    {Value(), busy, false}, {"90", busy, false},
        {kNaN, busy, false},   {1e300, busy, false},   {-kInf, busy, false},
    };
    for (const auto& c : cases) {
        Value text = Value::reference(Value());
        EXPECT_EQ(LIT_PRT_C({c.status, text}).logical(), c.ready) << show(c.status);
        EXPECT_EQ(show(text), show(c.text)) << show(c.status);
    }
}

TEST_F(Native, LitPrtCWithoutAReferenceStillAnswers) {
    // A plain array is not a variable passed by reference, so the text is not stored and only the
    // logical answer comes back.
    Value elements = Value::array({"kept"});
    EXPECT_EQ(show(LIT_PRT_C({0x90, elements})), ".T.");
    EXPECT_EQ(show(elements), "{\"kept\"}");
    EXPECT_EQ(show(LIT_PRT_C({0x90})), ".T.");
    EXPECT_EQ(show(LIT_PRT_C({})), ".F.");
    for (const Value& odd : kOdd) EXPECT_EQ(LIT_PRT_C({0x28, odd}).type(), 'L');
    // LIT_BYTE_C fills an array held by a reference; here the text replaces the array as a whole.
    Value holds_an_array = Value::reference(Value::array({1, 2}));
    LIT_PRT_C({0x28, holds_an_array});
    EXPECT_EQ(show(holds_an_array), "\"Plus de papier\"") << "the variable itself takes the text";
}

TEST_F(Native, EtatKCReadsTheShiftStateByte) {
    struct Case {
        const char* shift;
        const char* toggles;
    };
    // Bits 80h, 40h, 20h and 10h go to elements 1 to 4 in that order; the low four bits have no
    // effect.
    const Case cases[] = {
        {"00h", "{.F., .F., .F., .F.}"}, {"80h", "{.T., .F., .F., .F.}"}, {"40h", "{.F., .T., .F., .F.}"},
        {"20h", "{.F., .F., .T., .F.}"}, {"10h", "{.F., .F., .F., .T.}"}, {"F0h", "{.T., .T., .T., .T.}"},
        {"0Fh", "{.F., .F., .F., .F.}"}, {"A0h", "{.T., .F., .T., .F.}"},
    };
    for (const auto& c : cases) {
        boot(std::string("[services]\nint16.shift = ") + c.shift);
        Value toggles = Value::array_of(4);
        EXPECT_EQ(show(ETAT_K_C({toggles})), "NIL");
        EXPECT_EQ(show(toggles), c.toggles) << c.shift;
    }
    // The byte as it stands at the moment of the call, not at boot.
    pc::poke(pc::shift::kCapsLock | pc::shift::kScrollLock, pc::kBiosDataSegment, pc::bda::kShiftState);
    // Scroll Lock is on, but it is the fourth toggle and has no place in an array of three.
    Value toggles = Value::array_of(3);
    ETAT_K_C({toggles});
    EXPECT_EQ(show(toggles), "{.F., .T., .F.}");
}

TEST_F(Native, DriveCFillsTheDiskSpaceRecordUnsigned) {
    int drive = -1;
    hook(pc::vec::kDos, [&](pc::Registers& r) {
        // Takes over function 36h only; other DOS calls go on to the normal service.
        if (pc::high(r.ax) != 0x36) return false;
        drive = r.dx;
        // The block is filled in the order AX, BX, CX, DX, and the record stores CX, AX, BX, DX.
        // The values above 7FFFh must stay positive: 8004h is 32772 and 9C40h is 40000, unlike the
        // signed registers of FT_INT86.
        r = {0x8004, 0xFFFF, 512, 0x9C40};
        return true;
    });
    struct Case {
        Value drive;
        int dx;
    };
    // The drive goes to DX as a 16-bit number: 259 passes whole, -1 becomes FFFFh, 2.9 becomes 2,
    // and what is not a usable number becomes 0, the current drive.
    const Case cases[] = {{3, 3}, {0, 0}, {259, 259}, {-1, 0xFFFF}, {2.9, 2}, {Value(), 0}, {"3", 0}, {kNaN, 0}, {1e300, 0}};
    for (const auto& c : cases) {
        Value record = Value::array_of(4);
        EXPECT_EQ(show(DRIVE_C({c.drive, record})), "NIL");
        EXPECT_EQ(drive, c.dx) << show(c.drive);
        EXPECT_EQ(show(record), "{512, 32772, 65535, 40000}") << show(c.drive);
    }
}

TEST_F(Native, DriveCOfADriveThatDoesNotExist) {
    for (Value d : {27, 26, 255}) {
        Value record = Value::array_of(4);
        DRIVE_C({d, record});
        // DOS reports an invalid drive with FFFFh in AX, which lands in element 2.
        EXPECT_EQ(show(record.at(2)), "65535") << show(d);
    }
    Value record = Value::array_of(4);
    // Drives count from 1 for A:, so 3 is C:.
    DRIVE_C({3, record});
    EXPECT_EQ(record.at(1).num(), 512) << "C: is the host root";
    EXPECT_LT(record.at(2).num(), 65535);
}

TEST_F(Native, GetEnvCCountsAndFillsWhatFits) {
    dos::set_environment({"PATH=C:\\DOS", "COMSPEC=C:\\COMMAND.COM", "Z=1", "a=b=c", "MORVANE= x "});
    // Without an array the call only counts. The count is always the full 5, even when fewer
    // entries fit, so a caller can size its array from it.
    EXPECT_EQ(show(GET_ENV_C({})), "5");
    Value two = Value::array_of(2);
    EXPECT_EQ(show(GET_ENV_C({two})), "5");
    EXPECT_EQ(show(two), "{\"PATH=C:\\DOS\", \"COMSPEC=C:\\COMMAND.COM\"}");
    Value all = Value::reference(Value::array_of(6));
    EXPECT_EQ(show(GET_ENV_C({all})), "5");
    // Entries are stored whole, with later equal signs and spaces kept, and the spare sixth
    // element stays NIL.
    EXPECT_EQ(show(all), "{\"PATH=C:\\DOS\", \"COMSPEC=C:\\COMMAND.COM\", \"Z=1\", \"a=b=c\", \"MORVANE= x \", NIL}");
    for (const Value& odd : kOdd) {
        if (odd.is_array()) continue;
        EXPECT_EQ(show(GET_ENV_C({odd})), "5");
    }
    dos::set_environment({});
    Value none = Value::array_of(1);
    EXPECT_EQ(show(GET_ENV_C({none})), "0");
    EXPECT_EQ(show(none), "{NIL}");
}

TEST_F(Native, OriginIsTheExecutableInDosForm) {
    const std::string origin = ORIGIN();
    EXPECT_EQ(origin, dos::program_path());
    EXPECT_EQ(origin.rfind("C:\\", 0), 0u) << origin;
    // The name must match the test executable, so renaming that program breaks this check.
    EXPECT_EQ(origin.substr(origin.rfind('\\') + 1), "test_probes");
    // Unmapped from every drive, the path has no DOS form.
    dos::start_drives({{'Q', "/nonexistent-folder"}}, 'Q');
    EXPECT_EQ(ORIGIN(), "");
}

}  // namespace
}  // namespace gesterr::probes::testing
