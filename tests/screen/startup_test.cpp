// Start-up in the test's own process, with a key script for its front end:
// the run time's procedures and the program's, by name and in order, and
// the exit code that each way of ending gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/memvars.h"
#include "platform/screen/keyboard.h"
#include "platform/startup.h"

namespace gesterr {
namespace {

// Drives run_program in this process with small procedure tables whose lambdas record that they
// ran and check the state they find. The key script, the keyboard, the error block and the error
// level belong to the process, not to a run, so the fixture sets them before each test and puts
// them back after it. Each test then compares the procedures that ran and the exit code with what
// start-up promises.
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
        // The first test leaves an error block and level 7 behind; the second expects a nil block
        // and exit code 0, so both must be cleared between tests.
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
    // OTHER is in the table but is neither a start-up procedure nor the main one, so it must not
    // run. The 7 is the level MAIN set before it returned.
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
    // MAIN is the only procedure there, yet it must not stand in for the missing START.
    EXPECT_EQ(run(procedures, "START"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "the program has no main procedure START\n");
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace gesterr
