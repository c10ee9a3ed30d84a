// The demonstration tables that the build makes, worked on as an application
// would (the driver's own state is checked with the handler's tests).
#include <gtest/gtest.h>

#include "platform/dos/drives.h"
#include "platform/rt/text.h"
#include "tests/db/db_test_support.h"

namespace gesterr::test {
namespace {

class DemoState : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        for (const char* f : {"EXEMPLE.DBF", "EXEMPLE.DBT", "NOM.NTX", "VILLE.NTX", "INFO.DBF"})
            fs::copy_file(fs::path(GESTERR_BINARY_DIR) / "demo" / f, dir_ / f);
        saved_dir_ = "\\" + dos::CURDIR();
        ASSERT_EQ(dos::change_directory(dos::dos_path(dir_.path().string())), 0);
    }
    void TearDown() override {
        dos::change_directory(saved_dir_);
        TablesTest::TearDown();
    }
    std::string saved_dir_;
};

Value field_nom() { return FIELDGET(FIELDPOS("NOM")); }

// With a filter that ignores the padding, the filter and the relation act
// together: INFO shows its two "talmix" records, and EXEMPLE follows.
TEST_F(DemoState, FilterAndRelationActTogether) {
    ASSERT_TRUE(__DBUSE(true, {}, "EXEMPLE", {}, {}, false));
    __DBSETIND("NOM");
    ASSERT_TRUE(__DBUSE(true, {}, "INFO", {}, {}, false));
    __DBSETFIL(Value::block([](std::span<Value>) { return Value(RTRIM(field_nom().text()) == "talmix"); }),
               "TRIM(FIELD->NOM) == \"talmix\"");
    __DBSETREL("EXEMPLE", Value::block([](std::span<Value>) { return field_nom(); }), "FIELD->NOM");
    DBGOTOP();
    DBSKIP();
    EXPECT_EQ(RECNO(), 3);
    EXPECT_EQ(in_area("EXEMPLE", [] { return RECNO(); }), 1);
    DBSKIP();
    EXPECT_TRUE(DBEOF());
    EXPECT_TRUE(in_area("EXEMPLE", [] { return DBEOF(); }));
    EXPECT_TRUE(errors.empty());
}

TEST_F(DemoState, TablesHoldAccentedNamesInCodePage437) {
    ASSERT_TRUE(__DBUSE(true, {}, "EXEMPLE", {}, {}, true));
    __DBSETIND("NOM");
    EXPECT_TRUE(DBSEEK("Lef\x8Avre"));  // "Lefèvre"
    EXPECT_EQ(FIELDGET(2).text().substr(0, 6), "H\x82l\x8Ane");
    EXPECT_EQ(FIELDGET(7).type(), 'M');
}

}  // namespace
}  // namespace gesterr::test
