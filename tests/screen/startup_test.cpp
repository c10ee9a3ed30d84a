// Start-up in the test's own process, with a key script for its front end:
// the run time's procedures and the program's, by name and in order, the
// exit code that each way of ending gives, and a profile's display adapter
// from the machine through the screen to the dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pc/memory.h"
#include "platform/rt/error.h"
#include "platform/rt/memvars.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "platform/startup.h"
#include "tests/support/temp_folder.h"

namespace gesterr {
namespace {

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"MORVANE_KEYS", "MORVANE_SCREENS", "MORVANE_MACHINE"})
            unsetenv(name);
        setenv("MORVANE_KEYS", "", 1);
        screen::reset_keyboard();
        ERRORLEVEL(0);
    }
    void TearDown() override {
        unsetenv("MORVANE_KEYS");
        screen::reset_keyboard();
        ERRORBLOCK(Value());
        ERRORLEVEL(0);
    }
    int run(const Procedures& procedures, const std::string& main_name) {
        char name[] = "startup_test";
        char* argv[] = {name, nullptr};
        return run_program(1, argv, procedures, main_name);
    }
};

TEST_F(Startup, RunsAppinitErrorsysSethelpkThenTheMainProcedure) {
    std::vector<std::string> order;
    const Procedures procedures = {
        {"ERRORSYS",
         [&] {
             order.push_back("ERRORSYS");
             // __APPINIT has run, __SETHELPK not yet.
             EXPECT_EQ(VALTYPE(memvar_get("GETLIST")), 'A');
             EXPECT_TRUE(SETKEY(K_F1).is_nil());
             ERRORBLOCK(Value::block([](std::span<Value>) { return Value("handled"); }));
         }},
        {"MAIN",
         [&] {
             order.push_back("MAIN");
             EXPECT_EQ(LEN(memvar_get("GETLIST")), 0u);
             EXPECT_TRUE(SETKEY(K_F1).is_block());
             EXPECT_TRUE(ERRORBLOCK().is_block());
             ERRORLEVEL(7);
         }},
        {"OTHER", [&] { order.push_back("OTHER"); }},
    };
    EXPECT_EQ(run(procedures, "MAIN"), 7);
    EXPECT_EQ(order, (std::vector<std::string>{"ERRORSYS", "MAIN"}));
}

TEST_F(Startup, ErrorsysIsOptionalAndTheMainProcedureIsNot) {
    bool ran = false;
    const Procedures procedures = {{"MAIN", [&] {
                                        ran = true;
                                        EXPECT_TRUE(ERRORBLOCK().is_nil());
                                    }}};
    EXPECT_EQ(run(procedures, "MAIN"), 0);
    EXPECT_TRUE(ran);

    ran = false;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(procedures, "START"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "the program has no main procedure START\n");
    EXPECT_FALSE(ran);
}

// A monochrome machine from start to end: no colour display, the cells in
// video memory at B000h with the attributes the program wrote, nothing at
// B800h, and the screen dumped at a wait is the one at B000h.
TEST_F(Startup, MonochromeMachineKeepsItsScreenAtB000) {
    test::TempFolder folder("startup-mono-");
    std::ofstream(folder / "mono.profile") << "[services]\nint10.adapter = MDA\n";
    setenv("MORVANE_MACHINE", (folder / "mono.profile").c_str(), 1);
    setenv("MORVANE_SCREENS", folder.path().c_str(), 1);
    setenv("MORVANE_KEYS", "{ENTER}", 1);
    struct Cell {
        std::uint16_t offset;  // in the video segment
        char ch;
        std::uint8_t attr;
    };
    const Cell cells[] = {{0, 'M', 0x0F}, {6, 'o', 0x0F}, {8, ' ', 0x07}, {2 * 1999, '#', 0x70}};
    std::string shown;
    auto show = [&] {
        EXPECT_FALSE(ISCOLOR());
        SETCOLOR("W+/N");
        DEVPOS(0, 0);
        DEVOUT("Mono");
        SETCOLOR("N/W");
        DEVPOS(24, 79);
        DEVOUT("#");
        for (const auto& c : cells) {
            EXPECT_EQ(pc::peek(0xB000, c.offset), static_cast<std::uint8_t>(c.ch)) << c.offset;
            EXPECT_EQ(pc::peek(0xB000, c.offset + 1), c.attr) << c.offset;
            EXPECT_EQ(pc::peek(0xB800, c.offset), 0) << c.offset;
            EXPECT_EQ(pc::peek(0xB800, c.offset + 1), 0) << c.offset;
        }
        shown = SAVESCREEN(0, 0, 24, 79);
        INKEY(0);
    };
    EXPECT_EQ(run({{"MAIN", show}}, "MAIN"), 0);
    unsetenv("MORVANE_MACHINE");
    unsetenv("MORVANE_SCREENS");
    run({{"MAIN", [] {}}}, "MAIN");  // the host's machine again for the tests that follow
    std::ifstream dump(folder / "0001.bin", std::ios::binary);
    const std::string dumped{std::istreambuf_iterator<char>(dump), {}};
    ASSERT_EQ(shown.size(), 2u * 25 * 80);
    EXPECT_EQ(dumped, shown);
}

}  // namespace
}  // namespace gesterr
