/*
 * Runs the drive and printer probes against a simulated machine. A test either boots a profile
 * text and compares what the probe returns, or hooks an interrupt to supply registers and record
 * which drive or printer was asked for. A hook that returns true has answered the call itself; one
 * that returns false leaves the answer to the machine's profile.
 */
#include <cmath>
#include <limits>

#include "platform/dos/drives.h"
#include "platform/pc/facts.h"
#include "platform/rt/cp437.h"
#include "probes/drives.h"
#include "tests/probes/machine_state.h"
#include "tests/support/temp_folder.h"

namespace gesterr::probes::testing {
namespace {

using Drives = MachineState;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(Drives, CurdriveFromDosFunction19h) {
    EXPECT_EQ(CURDRIVE(), "C:");
    test::TempFolder a, d;
    boot("[dos]\ndrive.A = \"" + a.path().string() + "\"\ndrive.D = \"" + d.path().string() + "\"\ncurrent = A");
    EXPECT_EQ(CURDRIVE(), "A:");
    ASSERT_TRUE(dos::set_current_drive('D'));
    EXPECT_EQ(CURDRIVE(), "D:");
}

// DOS function 36h answering these figures for drive 3 (C:), and an invalid
// drive for any other; the drive asked for is kept.
class DiskFigures : public MachineState {
protected:
    void SetUp() override {
        MachineState::SetUp();
        hook(pc::vec::kDos, [this](pc::Registers& r) {
            if (pc::high(r.ax) != 0x36) return false;
            asked_ = pc::low(r.dx);
            // DOS takes drive 0 as the current drive, so it gets the figures of C: too. The four
            // values fill AX, BX, CX and DX: sectors per cluster, free clusters, bytes per sector,
            // total clusters.
            if (asked_ == 3 || asked_ == 0)
                r = {sectors_, free_, 512, total_};
            else
                r.ax = 0xFFFF;
            return true;
        });
    }
    std::uint16_t sectors_ = 4, free_ = 10000, total_ = 20000;
    int asked_ = -1;
};

TEST_F(DiskFigures, InfoDriveMultipliesTheFieldsExactly) {
    // Total comes first, then free: 4 * 512 * 20000 = 40960000 and 4 * 512 * 10000 = 20480000.
    EXPECT_EQ(show(INFO_DRIVE(3)), "{40960000, 20480000}");
    EXPECT_EQ(asked_, 3);
    sectors_ = 64, free_ = 65535, total_ = 65535;
    EXPECT_EQ(show(INFO_DRIVE(3)), "{2147450880, 2147450880}") << "no 16- or 32-bit overflow";
    // The cluster counts stay at 65535, so the zeros can only come from the value in AX.
    sectors_ = 0xFFFF;
    EXPECT_EQ(show(INFO_DRIVE(3)), "{0, 0}") << "sectors per cluster 65535 marks an invalid drive";
    EXPECT_EQ(show(INFO_DRIVE(5)), "{0, 0}");
    EXPECT_EQ(asked_, 5);
}

TEST_F(DiskFigures, InfoDriveOfAnythingButANumberIsTheCurrentDrive) {
    // The text "3" and the array {3} are not converted to drive 3. Resetting asked_ to -1 each
    // round keeps an earlier 0 from passing for a new call.
    for (Value d : {Value(), Value("3"), Value(true), Value::array({3})}) {
        asked_ = -1;
        EXPECT_EQ(show(INFO_DRIVE(d)), "{40960000, 20480000}") << show(d);
        EXPECT_EQ(asked_, 0) << show(d);
    }
    EXPECT_EQ(show(INFO_DRIVE()), "{40960000, 20480000}");
    EXPECT_EQ(asked_, 0);
    INFO_DRIVE(kNaN);
    EXPECT_EQ(asked_, 0);
    // 259 is 0103h, whose low byte is 03h.
    INFO_DRIVE(3 + 256);
    EXPECT_EQ(asked_, 3) << "DL is the low byte of the 16-bit drive number";
}

TEST_F(Drives, InfoDriveOfTheHostDisk) {
    test::TempFolder folder;
    ASSERT_TRUE(dos::map_drive('E', folder.path().string()));
    Value space = INFO_DRIVE(5);
    // The host's disk sizes vary, so only their relation is checked: some total space, and no more
    // free than total.
    EXPECT_GT(space.at(1).num(), 0);
    EXPECT_LE(space.at(2).num(), space.at(1).num());
    EXPECT_EQ(show(INFO_DRIVE(6)), "{0, 0}") << "F: is not mapped";
}

TEST_F(Drives, InfoLecteFromCmosRegister10h) {
    struct Case {
        const char* byte;
        std::vector<std::string> drives;
    };
    // The high digit is the type of A:, the low digit that of B:. Type 0 leaves the drive out, so
    // 03h lists B: alone, while 5, 6 and Fh are listed as undetermined.
    const Case cases[] = {
        {"42h", {"A: 3.5'' - 1.44 MO", "B: 5.25'' - 1.2 MO"}},
        {"40h", {"A: 3.5'' - 1.44 MO"}},
        {"00h", {}},
        {"60h", {"A: Indéterminé"_cp}},
        {"13h", {"A: 5.25'' - 360 KO", "B: 3.5'' - 720 KO"}},
        {"03h", {"B: 3.5'' - 720 KO"}},
        {"5Fh", {"A: Indéterminé"_cp, "B: Indéterminé"_cp}},
    };
    for (const auto& c : cases) {
        boot(std::string("[cmos]\n10h = ") + c.byte);
        Value list = INFO_LECTE();
        std::vector<std::string> drives;
        for (std::size_t i = 1; i <= LEN(list); ++i) drives.push_back(list.at(i).text());
        EXPECT_EQ(drives, c.drives) << c.byte;
    }
}

TEST_F(Drives, IsPrinterAsksPrinters1To3) {
    boot("[services]\nint11.printers = 3\nint17.status1 = 90h\nint17.status2 = 30h\nint17.status3 = 28h");
    int dx = -1;
    hook(pc::vec::kPrinter, [&](pc::Registers& r) {
        dx = r.dx;
        EXPECT_EQ(r.ax, 0x0200);
        return false;
    });
    struct Case {
        Value printer;
        bool ready;
        std::string status;
        int dx;
    };
    const std::string error = "Erreur";
    // The number is cut to a whole one and lowered by one for DX: 3.9 becomes printer 3, DX 2. A
    // missing number means printer 1. Where dx is -1, the probe must refuse without calling the
    // interrupt.
    const Case cases[] = {
        {0, false, error, -1},
        {1, true, "Prête"_cp, 0},
        {2, false, "Non disponible", 1},
        {3, false, "Plus de papier", 2},
        {4, false, error, -1},
        {Value(), true, "Prête"_cp, 0},
        {1.5, true, "Prête"_cp, 0},
        {3.9, false, "Plus de papier", 2},
        {-1, false, error, -1},
        {"1", false, error, -1},
        {true, false, error, -1},
        {kNaN, false, error, -1},
        {1e300, false, error, -1},
    };
    for (const auto& c : cases) {
        dx = -1;
        // Starting from "before" shows that the probe writes the status even when it refuses the
        // number.
        Value status = Value::reference("before");
        EXPECT_EQ(IS_PRINTER(c.printer, status), c.ready) << show(c.printer);
        EXPECT_EQ(show(status), show(c.status)) << show(c.printer);
        EXPECT_EQ(dx, c.dx) << show(c.printer);
    }
}

TEST_F(Drives, IsPrinterWithoutAReferenceStillAnswers) {
    boot("[services]\nint17.status1 = 90h");
    // A plain array is no reference, so it must come back unchanged while the result is still
    // given.
    Value status = Value::array({"kept"});
    EXPECT_TRUE(IS_PRINTER(1, status));
    EXPECT_EQ(show(status), "{\"kept\"}");
    EXPECT_TRUE(IS_PRINTER(Value(), Value()));
    EXPECT_FALSE(IS_PRINTER(0, Value()));
}

TEST_F(Drives, IsPrinterDecodesTheStatusByteInAh) {
    struct Case {
        const char* status;
        bool ready;
        std::string text;
    };
    // B8h holds the bits of both 90h (ready) and 28h (out of paper). It must read as ready, so the
    // ready bits have to be tested before the paper bit.
    for (const auto& c : {Case{"90h", true, "Prête"_cp}, Case{"30h", false, "Non disponible"},
                          Case{"28h", false, "Plus de papier"}, Case{"C8h", false, "Abscente"},
                          Case{"B8h", true, "Prête"_cp}}) {
        boot(std::string("[services]\nint17.status1 = ") + c.status);
        Value status = Value::reference();
        EXPECT_EQ(IS_PRINTER(1, status), c.ready) << c.status;
        EXPECT_EQ(status.text(), c.text) << c.status;
    }
}

}  // namespace
}  // namespace gesterr::probes::testing
