/*
 * Checks that GET_ENV returns the environment block as an array with one string per entry, in
 * block order. Tests install a block of their own with set_environment, except where a boot must
 * bring back that of the host process.
 */
#include <unistd.h>

#include "platform/dos/environment.h"
#include "platform/rt/cp437.h"
#include "probes/environment.h"
#include "tests/probes/machine_state.h"

namespace gesterr::probes::testing {
namespace {

using Environment = MachineState;

TEST_F(Environment, GetEnvKeepsTheBlockAsItStands) {
    // Lower case, outer spaces, a second equals sign, an empty value and unsorted names would each
    // expose trimming, splitting or sorting.
    const std::vector<std::string> block = {"PATH=C:\\DOS;C:\\UTIL", "comspec=C:\\COMMAND.COM", "B=2",
                                            "A=1",  " SPACED = yes ", "EQ=a=b", "EMPTY=", "MORVANE=//F:40"};
    dos::set_environment(block);
    Value strings = GET_ENV();
    ASSERT_EQ(LEN(strings), block.size());
    for (std::size_t i = 0; i < block.size(); ++i) EXPECT_EQ(strings.at(i + 1).text(), block[i]);
}

TEST_F(Environment, GetEnvOfAnEmptyEnvironmentIsAnEmptyArray) {
    dos::set_environment({});
    Value strings = GET_ENV();
    EXPECT_TRUE(strings.is_array());
    EXPECT_EQ(LEN(strings), 0u);
}

TEST_F(Environment, GetEnvGivesAFreshArrayEachCall) {
    dos::set_environment({"A=1"});
    Value first = GET_ENV();
    // If calls shared one array, this write would show up in the next result.
    first.store(1, "changed");
    EXPECT_EQ(show(GET_ENV()), "{\"A=1\"}");
}

// After a test set its own block, a start-up takes the process's again.
TEST_F(Environment, TheProcessEnvironmentIsCapturedAtStartUp) {
    dos::set_environment({"A=1"});
    boot("");
    std::vector<std::string> expected;
    // The list ends at a null pointer, and host text needs converting to code page 437 before it
    // can match.
    for (char** e = environ; *e; ++e) expected.push_back(cp437::from_host(*e));
    ASSERT_GT(expected.size(), 0u);
    const Value strings = GET_ENV();
    ASSERT_EQ(LEN(strings), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(strings.at(i + 1).text(), expected[i]);
}

}  // namespace
}  // namespace gesterr::probes::testing
