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
        ASSERT_EQ(dos::change_directory(dos::dos_path(dir_.path().string())), 0);
    }
    void TearDown() override {
        dos::change_directory(saved_dir_);
        TablesTest::TearDown();
    }
    std::string saved_dir_;
};

// The last update that a table's header holds.
Date header_date(const fs::path& file) {
    auto b = read_file(file.string());
    return make_date(1900 + static_cast<unsigned char>(b[1]), b[2], b[3]);
}

Value field_nom() { return FIELDGET(FIELDPOS("NOM")); }

// The driver's steps, with its blocks: the filter compares exactly, as "=="
// does, so the blanks that pad the field are part of the comparison.
TEST_F(DemoState, DriverStepsLeaveTwoRelatedAreas) {
    ASSERT_TRUE(__DBUSE(true, {}, "EXEMPLE", {}, {}, false));
    __DBCLEARI();
    __DBSETIND("NOM");
    __DBSETIND("VILLE");
    ASSERT_TRUE(__DBUSE(true, {}, "INFO", {}, {}, false));
    __DBSETFIL(Value::block([](std::span<Value>) { return Value(field_nom().exactly_equals("talmix")); }),
               "FIELD->NOM == \"talmix\"");
    __DBCLEARR();
    __DBSETREL("EXEMPLE", Value::block([](std::span<Value>) { return field_nom(); }), "FIELD->NOM");
    ASSERT_TRUE(errors.empty());

    // Every query of the report's database section, area by area.
    EXPECT_EQ(SELECT(), 2);
    EXPECT_EQ(ALIAS(), "INFO");
    EXPECT_EQ(ALIAS(1), "EXEMPLE");
    EXPECT_EQ(ALIAS(2), "INFO");
    EXPECT_EQ(ALIAS(3), "");

    in_area(1, [this] {
        EXPECT_EQ(LUPDATE(), header_date(dir_ / "EXEMPLE.DBF"));
        EXPECT_FALSE(LUPDATE().empty());
        EXPECT_EQ(RECNO(), 1);  // "talmix": found by the relation
        EXPECT_GE(LASTREC(), 24);
        EXPECT_EQ(RECSIZE(), 1 + 20 + 15 + 25 + 8 + 10 + 1 + 10);
        EXPECT_EQ(FCOUNT(), 7);
        Value s = DBSTRUCT();
        ASSERT_EQ(LEN(s), 7u);
        struct Field {
            const char* name;
            const char* type;
            int len, dec;
        };
        const Field fields[] = {{"NOM", "C", 20, 0},      {"PRENOM", "C", 15, 0}, {"VILLE", "C", 25, 0},
                                {"NAISSANCE", "D", 8, 0}, {"SALAIRE", "N", 10, 2}, {"MARIE", "L", 1, 0},
                                {"NOTES", "M", 10, 0}};
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            Value row = s.at(i + 1);
            EXPECT_EQ(row.at(1).text(), fields[i].name);
            EXPECT_EQ(row.at(2).text(), fields[i].type);
            EXPECT_EQ(row.at(3).num(), fields[i].len);
            EXPECT_EQ(row.at(4).num(), fields[i].dec);
        }
        EXPECT_EQ(INDEXORD(), 1);
        EXPECT_EQ(INDEXEXT(), ".NTX");
        EXPECT_EQ(INDEXKEY(1), "NOM");
        EXPECT_EQ(INDEXKEY(2), "VILLE");
        EXPECT_EQ(INDEXKEY(3), "");
        EXPECT_EQ(DBFILTER(), "");
        EXPECT_EQ(DBRELATION(), "");
        EXPECT_EQ(DBRSELECT(), 0);
        EXPECT_FALSE(EOF());
        EXPECT_FALSE(BOF());
        EXPECT_FALSE(DELETED());
        EXPECT_TRUE(FOUND());
    });
    EXPECT_EQ(SELECT(), 2);

    in_area(2, [this] {
        EXPECT_EQ(LUPDATE(), header_date(dir_ / "INFO.DBF"));
        EXPECT_EQ(RECNO(), 1);
        EXPECT_EQ(LASTREC(), 5);
        EXPECT_EQ(RECSIZE(), 1 + 20 + 30 + 8);
        EXPECT_EQ(FCOUNT(), 3);
        Value s = DBSTRUCT();
        ASSERT_EQ(LEN(s), 3u);
        EXPECT_EQ(s.at(1).at(1).text(), "NOM");
        EXPECT_EQ(s.at(3).at(2).text(), "D");
        EXPECT_EQ(RTRIM(field_nom().text()), "talmix");
        EXPECT_EQ(INDEXORD(), 0);
        EXPECT_EQ(INDEXKEY(1), "");
        EXPECT_EQ(DBFILTER(), "FIELD->NOM == \"talmix\"");
        EXPECT_EQ(DBRELATION(1), "FIELD->NOM");
        EXPECT_EQ(DBRELATION(2), "");
        EXPECT_EQ(DBRSELECT(1), 1);
        EXPECT_EQ(ALIAS(DBRSELECT(1)), "EXEMPLE");
        EXPECT_FALSE(EOF());
        EXPECT_FALSE(BOF());
        EXPECT_FALSE(DELETED());
        EXPECT_FALSE(FOUND());
    });
    EXPECT_EQ(SELECT(), 2);
    EXPECT_TRUE(errors.empty());
}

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
    EXPECT_TRUE(EOF());
    EXPECT_TRUE(in_area("EXEMPLE", [] { return EOF(); }));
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
