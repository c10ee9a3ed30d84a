// A report file of a test's own: FCREATE'd in a temporary folder mapped to
// drive T:, read back whole as the bytes that the lines wrote, with the whole
// process at its booted state.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/dos/files.h"
#include "platform/pc/machine.h"
#include "platform/rt/settings.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "platform/startup.h"
#include "report/write_line.h"
#include "tests/dos/fixture.h"
#include "tests/report/report_lines.h"

namespace gesterr::test {

// The whole process at its booted state, then a temporary folder mapped to
// drive T: and made current (TempDrive); at the end, the same in reverse.
class BootedOnTempDrive : public dos::testing::TempDrive {
protected:
    void SetUp() override {
        gesterr::reset_for_test();
        TempDrive::SetUp();
    }
    void TearDown() override {
        gesterr::reset_for_test();
        TempDrive::TearDown();
    }
};

class ReportFileTest : public BootedOnTempDrive {
protected:
    void SetUp() override {
        BootedOnTempDrive::SetUp();
        report.handle = FCREATE("T:\\REPORT.TXT");
        ASSERT_NE(report.handle, -1);
    }
    void TearDown() override {
        FCLOSE(report.handle);
        BootedOnTempDrive::TearDown();
    }
    // The lines written so far (see report_lines).
    std::vector<std::string> lines() const { return report_lines(content("REPORT.TXT")); }

    ReportFile report;
};

}  // namespace gesterr::test
