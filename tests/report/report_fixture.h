// A report file of a test's own: FCREATE'd in a temporary folder mapped to
// drive T:, read back whole as the bytes that the lines wrote, with the run
// time's settings, work areas and screen at their defaults.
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
#include "report/write_line.h"
#include "tests/dos/fixture.h"
#include "tests/report/report_lines.h"

namespace gesterr::test {

// The virtual PC, settings, screen, keyboard and work areas at their defaults.
inline void fresh_run_time() {
    pc::boot_from_text("", "test");
    reset_settings();
    screen::reset();
    screen::reset_keyboard();
    db::close_all();
}

class ReportFileTest : public dos::testing::TempDrive {
protected:
    void SetUp() override {
        TempDrive::SetUp();
        fresh_run_time();
        report.handle = FCREATE("T:\\REPORT.TXT");
        ASSERT_NE(report.handle, -1);
    }
    void TearDown() override {
        FCLOSE(report.handle);
        db::close_all();
        reset_settings();
        TempDrive::TearDown();
    }
    // The lines written so far (see report_lines).
    std::vector<std::string> lines() const { return report_lines(content("REPORT.TXT")); }

    ReportFile report;
};

}  // namespace gesterr::test
