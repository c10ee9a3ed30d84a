// Tables below a current folder longer than the host's path limit: the
// host room reaches them through the folders on the way.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dos/drives.h"
#include "tests/db/db_test_support.h"

namespace gesterr::test {
namespace {

using LongPath = TablesTest;

TEST_F(LongPath, TablesAndIndexesBelowAVeryLongCurrentFolderAreFound) {
    const std::filesystem::path saved = std::filesystem::current_path();
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    const std::string part(200, 'd');
    for (int i = 0; i < 25; ++i) {  // 5,025 bytes below the test folder
        ASSERT_EQ(mkdir(part.c_str(), 0700), 0);
        ASSERT_EQ(chdir(part.c_str()), 0);
    }
    dos::start_drives({{'C', "/"}}, 'C');
    DBCREATE("CLIENTS", Value::array({Value::array({"NOM", "C", 10, 0})}));
    ASSERT_TRUE(__DBUSE(true, {}, "CLIENTS", {}, true, false)) << (errors.empty() ? 0 : errors[0]->OSCODE);
    DBAPPEND();
    FIELDPUT(1, "Martin");
    DBCREATEINDEX("CLIENTS", "NOM");
    DBCLOSEAREA();
    ASSERT_TRUE(__DBUSE(true, {}, "CLIENTS", {}, false, false));
    __DBSETIND("CLIENTS");
    EXPECT_TRUE(DBSEEK("Martin"));
    EXPECT_EQ(FIELDGET(1).text(), "Martin    ");
    DBCLOSEALL();
    EXPECT_TRUE(errors.empty()) << errors[0]->OSCODE;

    // Paths this long are out of the file system's reach: back out one
    // level at a time.
    EXPECT_EQ(unlink("CLIENTS.DBF"), 0);
    EXPECT_EQ(unlink("CLIENTS.NTX"), 0);
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(chdir(".."), 0);
        ASSERT_EQ(rmdir(part.c_str()), 0);
    }
    ASSERT_EQ(chdir(saved.c_str()), 0);
    dos::start_drives({{'C', "/"}}, 'C');
}

}  // namespace
}  // namespace gesterr::test
