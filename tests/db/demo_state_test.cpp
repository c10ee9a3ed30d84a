// The state the demonstration driver leaves, read back with every query that
// the report's database section makes, on the tables that the build makes.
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
        ASSERT_EQ(dos::change_directory(dos::dos_path(dir_.string())), 0);
    }
    void TearDown() override {
        dos::change_directory(saved_dir_);
        TablesTest::TearDown();
    }
    std::string saved_dir_;
};

TEST_F(DemoState, DriverStepsLeaveTwoRelatedAreas) {
    ASSERT_TRUE(__DBUSE(true, {}, "EXEMPLE", {}, {}, false));
    __DBCLEARI();
    __DBSETIND("NOM");
    __DBSETIND("VILLE");
    ASSERT_TRUE(__DBUSE(true, {}, "INFO", {}, {}, false));
    // The field is padded to its width: the test compares without the blanks.
    __DBSETFIL(Value::block([](std::span<Value>) -> Value {
                   return Value(RTRIM(FIELDGET(FIELDPOS("NOM")).text())).exactly_equals(Value("talmix"));
               }),
               "FIELD->NOM == \"talmix\"");
    __DBCLEARR();
    __DBSETREL("EXEMPLE", Value::block([](std::span<Value>) -> Value { return FIELDGET(FIELDPOS("NOM")); }),
               "FIELD->NOM");
    ASSERT_TRUE(errors.empty());

    EXPECT_EQ(SELECT(), 2);
    EXPECT_EQ(ALIAS(), "INFO");
    EXPECT_EQ(ALIAS(1), "EXEMPLE");
    EXPECT_EQ(ALIAS(3), "");

    in_area(1, [] {
        EXPECT_EQ(RECNO(), 1);  // "talmix": found by the relation
        EXPECT_GE(LASTREC(), 24);
        EXPECT_EQ(RECSIZE(), 1 + 20 + 15 + 25 + 8 + 10 + 1 + 10);
        EXPECT_EQ(FCOUNT(), 7);
        Value s = DBSTRUCT();
        EXPECT_EQ(s.at(1).at(1).text(), "NOM");
        EXPECT_EQ(s.at(1).at(3).num(), 20);
        EXPECT_EQ(s.at(3).at(1).text(), "VILLE");
        EXPECT_EQ(s.at(3).at(3).num(), 25);
        EXPECT_EQ(s.at(5).at(2).text(), "N");
        EXPECT_EQ(s.at(5).at(4).num(), 2);
        EXPECT_EQ(INDEXORD(), 1);
        EXPECT_EQ(INDEXEXT(), ".NTX");
        EXPECT_EQ(INDEXKEY(1), "NOM");
        EXPECT_EQ(INDEXKEY(2), "VILLE");
        EXPECT_EQ(INDEXKEY(3), "");
        EXPECT_EQ(DBFILTER(), "");
        EXPECT_EQ(DBRELATION(), "");
        EXPECT_FALSE(EOF());
        EXPECT_FALSE(BOF());
        EXPECT_FALSE(DELETED());
        EXPECT_TRUE(FOUND());
        EXPECT_FALSE(LUPDATE().empty());
    });
    EXPECT_EQ(SELECT(), 2);

    EXPECT_EQ(RECNO(), 1);
    EXPECT_EQ(LASTREC(), 5);
    EXPECT_EQ(FCOUNT(), 3);
    EXPECT_EQ(FIELDGET(1).text().substr(0, 6), "talmix");
    EXPECT_EQ(INDEXORD(), 0);
    EXPECT_EQ(INDEXKEY(1), "");
    EXPECT_EQ(DBFILTER(), "FIELD->NOM == \"talmix\"");
    EXPECT_EQ(DBRELATION(1), "FIELD->NOM");
    EXPECT_EQ(DBRSELECT(1), 1);
    EXPECT_EQ(ALIAS(DBRSELECT(1)), "EXEMPLE");
    EXPECT_FALSE(EOF());
    EXPECT_FALSE(BOF());
    EXPECT_FALSE(DELETED());
    EXPECT_FALSE(FOUND());

    // The filter and the relation act together from here on.
    DBGOTOP();
    DBSKIP();
    EXPECT_EQ(RECNO(), 3);
    EXPECT_EQ(in_area("EXEMPLE", [] { return RECNO(); }), 1);
    DBSKIP();
    EXPECT_TRUE(EOF());
    EXPECT_TRUE(in_area("EXEMPLE", [] { return EOF(); }));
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
