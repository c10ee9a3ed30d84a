// The host calls that opening a table makes, counted with strace: this test
// program runs itself under strace with GESTERR_OPEN_CALLS naming the table,
// opens it between two marks, and the parent counts the calls in between.
// A count is stable where a time is not.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "db_test_support.h"
#include "platform/dos/drives.h"

namespace gesterr::test {
namespace {

// A call the table code never makes, to mark the start and the end.
void mark(const char* what) {
    [[maybe_unused]] auto ignored = ::write(-1, what, std::strlen(what));
}

class OpenCalls : public TablesTest {
protected:
    // The host calls of opening `dos_name` in a process of its own; -1 when
    // strace cannot trace here.
    int count(const std::string& dos_name) {
        std::string log = host("strace.log");
        std::ostringstream command;
        command << "GESTERR_OPEN_CALLS='" << dos_name << "' strace -f -qq -o '" << log
                << "' /proc/" << ::getpid() << "/exe --gtest_filter=OpenCalls.Child >/dev/null 2>&1";
        if (std::system(command.str().c_str()) != 0) return -1;
        std::ifstream in(log);
        std::string line;
        int calls = -1;
        while (std::getline(in, line)) {
            if (line.find("write(-1, \"open-begin\"") != std::string::npos) calls = 0;
            else if (line.find("write(-1, \"open-end\"") != std::string::npos) return calls;
            else if (calls >= 0) ++calls;
        }
        return -1;
    }
};

// The child's side: opens the table named by GESTERR_OPEN_CALLS between the
// marks; skipped in an ordinary run.
TEST_F(OpenCalls, Child) {
    const char* name = std::getenv("GESTERR_OPEN_CALLS");
    if (!name) GTEST_SKIP() << "run by OpenCalls.FewAndFlatInDepth";
    dos::current_drive();  // the drive table is laid out once per process, first
    mark("open-begin");
    bool opened = __DBUSE(true, {}, name, {}, false, false);
    mark("open-end");
    EXPECT_TRUE(opened);
}

// The sanitizers make host calls of their own (memory for their shadow,
// pipes to probe addresses): the count is that of the plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

TEST_F(OpenCalls, FewAndFlatInDepth) {
    if (kSanitized) GTEST_SKIP() << "counted in the plain build";
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace here";
    const Array structure = {Value::array({"NOM", "C", 20, 0}), Value::array({"SOMME", "N", 12, 2})};
    fs::create_directories(host("A/B/C/D"));
    make_table("PLAT", structure, {{"UN", 1}, {"DEUX", 2}});
    make_table("A/B/C/D/PROFOND", structure, {{"UN", 1}, {"DEUX", 2}});
    db::close_all();
    struct Case {
        std::string table;
        int most;
    };
    const Case cases[] = {
        {dos("PLAT"), 7},
        {dos("A/B/C/D/PROFOND"), 7},
    };
    std::vector<int> counts;
    for (const auto& c : cases) {
        int calls = count(c.table);
        ASSERT_GE(calls, 0) << c.table << ": not counted";
        EXPECT_LE(calls, c.most) << c.table;
        counts.push_back(calls);
    }
    EXPECT_EQ(counts[0], counts[1]) << "four folders more cost more calls";
}

}  // namespace
}  // namespace gesterr::test
