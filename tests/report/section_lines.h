// The fixture of the section tests: a machine laid out from a profile text,
// the run-time settings at their defaults, an 80 x 25 colour screen, and a
// report file on drive R: over a folder of the test's own, whose lines the
// test reads back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/dos/files.h"
#include "platform/pc/facts.h"
#include "platform/pc/machine.h"
#include "platform/rt/settings.h"
#include "platform/screen/screen.h"
#include "platform/startup.h"
#include "report/write_line.h"
#include "tests/probes/machine_state.h"
#include "tests/report/report_lines.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_folder.h"

namespace gesterr::report::testing {

using probes::testing::boot;
using test::joined;

class SectionLines : public probes::testing::MachineState {
protected:
    void SetUp() override {
        MachineState::SetUp();
        reset_for_test();
    }
    void TearDown() override {
        reset_for_test();
        MachineState::TearDown();
    }

    // Lays out the machine of `profile`, then opens the report on R:.
    void start(std::string_view profile = "") {
        boot(profile);
        ASSERT_TRUE(dos::map_drive('R', folder_.path().string()));
        report_.handle = FCREATE("R:\\ERREUR.LOG");
        ASSERT_GE(report_.handle, 0);
    }

    // Closes the report and gives its lines; each must end with CR LF.
    std::vector<std::string> written() {
        EXPECT_TRUE(FCLOSE(report_.handle));
        std::vector<std::string> lines = test::report_lines(test::slurp(folder_ / "ERREUR.LOG"));
        if (!lines.empty() && lines.back().ends_with("<no CR LF>")) ADD_FAILURE() << "a line without CR LF: " << lines.back();
        return lines;
    }

    // DOS function 36h's fields for a drive with a size.
    struct DiskFigures {
        std::uint16_t sectors, free, bytes, total;
    };
    // From here on (after start), function 36h answers these figures by
    // drive number (3 = C:) and an invalid drive for the others.
    void fix_disk_figures(std::map<int, DiskFigures> figures) {
        figures_ = std::move(figures);
        hook(pc::vec::kDos, [this](pc::Registers& r) {
            if (pc::high(r.ax) != 0x36) return false;
            const auto found = figures_.find(pc::low(r.dx));
            if (found == figures_.end())
                r.ax = 0xFFFF;
            else
                r = {found->second.sectors, found->second.free, found->second.bytes, found->second.total};
            return true;
        });
    }

    ReportFile report_;
    std::map<int, DiskFigures> figures_;

private:
    test::TempFolder folder_;
};

}  // namespace gesterr::report::testing
