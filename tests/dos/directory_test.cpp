/*
 * Checks name patterns, volume labels, directory listings and file lookups as DOS programs see
 * them. The pattern and label tests work on plain strings, while the others run on a temporary T:
 * drive that is filled with the same six files before each test. Those files differ in case,
 * attributes, folder and date, so one set serves the sorting, filtering and attribute checks.
 */
#include <utime.h>

#include <ctime>

#include "fixture.h"
#include "platform/dos/files.h"
#include "platform/dos/names.h"
#include "platform/rt/text.h"

namespace gesterr::dos::testing {
namespace {

TEST(Names, DosPatternsMatchNameAndExtensionApart) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A pattern without a dot asks for an empty extension, so "*" takes README but not A.TXT. A
    // question mark at the end of a part may match nothing, as "*.DB?" does with x.db. The last
    // row needs case folding beyond ASCII: 0x90 must match 0x82.
    const Case cases[] = {
        {"*.*", "README", true},         {"*.*", "A.TXT", true},
        {"*", "README", true},           {"*", "A.TXT", false},
        {"A?.TXT", "A.TXT", true},       {"A?.TXT", "ab.txt", true},
        {"A?.TXT", "ABC.TXT", false},    {"*.DB?", "x.dbf", true},
        {"*.DB?", "x.db", true},         {"*.DB?", "x.dbtx", false},
        {"EX*", "EXEMPLE.DBF", false},   {"EX*.*", "exemple.dbf", true},
        {"EXEMPLE.DBF", "Exemple.Dbf", true}, {"LONG*.TEXT", "longhostname.text", true},
        {"R\x90*.*", "r\x82sum\x82.txt", true},
    };
    for (const auto& c : cases) EXPECT_EQ(matches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// The first eight characters form the name and the next three the extension; the rest is dropped,
// so the 13 letters of the last label lose L and M.
TEST(Names, VolumeLabelsTakeThe83Form) {
    EXPECT_EQ(label_name("MYDISKLABEL"), "MYDISKLA.BEL");
    EXPECT_EQ(label_name("DONNEES"), "DONNEES");
    EXPECT_EQ(label_name("ABCDEFGHI"), "ABCDEFGH.I");
    EXPECT_EQ(label_name("ABCDEFGHIJKLM"), "ABCDEFGH.IJK");
}

class Directory : public TempDrive {
protected:
    void SetUp() override {
        TempDrive::SetUp();
        make_file("a.dbf", "12345");
        make_file("B.DBF");
        make_file("c.txt");
        make_file("ro.dbf");
        make_file(".hidden.dbf");
        make_file("Sub/inner.ntx", "xy");
        chmod(host("ro.dbf").c_str(), 0444);
        // 21 March 2024, 14:05:08 local time.
        struct tm t{};
        // Years count from 1900 and months from 0, so 124 and 2 mean March 2024.
        t.tm_year = 124, t.tm_mon = 2, t.tm_mday = 21, t.tm_hour = 14, t.tm_min = 5, t.tm_sec = 8;
        // Lets mktime work out daylight saving, so that the local hour stays 14 in any time zone.
        t.tm_isdst = -1;
        struct utimbuf times{mktime(&t), mktime(&t)};
        utime(host("a.dbf").c_str(), &times);
    }
    // Run-time arrays count from 1, and element 1 of each entry is the file name.
    static std::vector<std::string> names(const Value& list) {
        std::vector<std::string> out;
        for (std::size_t i = 1; i <= LEN(list); ++i) out.push_back(list.at(i).at(1).text());
        return out;
    }
};

TEST_F(Directory, ListsMatchingFilesSortedWithTheirFacts) {
    Value list = DIRECTORY("*.DBF");
    ASSERT_TRUE(list.is_array());
    // Order is by byte value, capitals first, which puts a.dbf at position 2 and ro.dbf at 3 for
    // the checks below.
    EXPECT_EQ(names(list), (std::vector<std::string>{"B.DBF", "a.dbf", "ro.dbf"}));
    Value a = list.at(2);
    EXPECT_EQ(LEN(a), 5u);
    EXPECT_EQ(a.at(2).num(), 5);
    EXPECT_EQ(a.at(3).date(), make_date(2024, 3, 21));
    EXPECT_EQ(a.at(4).text(), "14:05:08");
    EXPECT_EQ(a.at(5).text(), "A");
    EXPECT_EQ(list.at(3).at(5).text(), "RA");
}

TEST_F(Directory, FoldersAndHiddenFilesOnlyWhenAskedFor) {
    EXPECT_EQ(names(DIRECTORY("T:\\*.*")),
              (std::vector<std::string>{"B.DBF", "a.dbf", "c.txt", "ro.dbf"}));
    EXPECT_EQ(names(DIRECTORY("T:\\", "D")),
              (std::vector<std::string>{"B.DBF", "Sub", "a.dbf", "c.txt", "ro.dbf"}));
    EXPECT_EQ(names(DIRECTORY("*.DBF", "H")),
              (std::vector<std::string>{".hidden.dbf", "B.DBF", "a.dbf", "ro.dbf"}));
    EXPECT_EQ(DIRECTORY("*.DBF", "h").at(1).at(5).text(), "HA");
    Value sub = DIRECTORY("T:\\SUB\\*.*", "D");
    // The dot entries appear in a subfolder only; the root listing above has none.
    EXPECT_EQ(names(sub), (std::vector<std::string>{".", "..", "inner.ntx"}));
    EXPECT_EQ(sub.at(1).at(5).text(), "D");
    EXPECT_EQ(names(DIRECTORY("sub/")), (std::vector<std::string>{"inner.ntx"}));
}

// The result is NIL, not an empty array, whether the pattern, folder or drive is what fails.
TEST_F(Directory, NothingFoundIsNil) {
    EXPECT_TRUE(DIRECTORY("*.XYZ").is_nil());
    EXPECT_TRUE(DIRECTORY("T:\\NOSUCH\\*.*").is_nil());
    EXPECT_TRUE(DIRECTORY("Q:\\*.*").is_nil());
}

TEST_F(Directory, VolumeLabelComesInThe83Form) {
    EXPECT_TRUE(DIRECTORY("T:\\*.*", "V").is_nil());
    set_volume_label('T', "MYDISKLABEL");
    Value label = DIRECTORY("T:\\*.*", "V");
    ASSERT_EQ(LEN(label), 1u);
    EXPECT_EQ(label.at(1).at(1).text(), "MYDISKLA.BEL");
    EXPECT_EQ(label.at(1).at(5).text(), "V");
    // Taking the dot out gives back a label of up to 11 characters.
    EXPECT_EQ(STRTRAN(label.at(1).at(1).text(), "."), "MYDISKLABEL");
    set_volume_label('T', "DONNEES");
    EXPECT_EQ(DIRECTORY("*.*", "V").at(1).at(1).text(), "DONNEES");  // the current drive
    EXPECT_TRUE(DIRECTORY("C:\\*.*", "V").is_nil());
    EXPECT_TRUE(DIRECTORY("Q:\\*.*", "V").is_nil());
}

TEST_F(Directory, FileFindsFilesByNameOrPattern) {
    struct Case {
        const char* path;
        bool found;
    };
    // NUL is found in any folder that exists, which makes it a test for the folder itself; the
    // bare name SUB is not found, since a folder is no file.
    const Case cases[] = {
        {"A.DBF", true},        {"T:\\a.dbf", true},    {"*.DBF", true},
        {"T:\\SUB\\*.NTX", true}, {"*.XYZ", false},     {"SUB", false},
        {"T:\\SUB\\NUL", true}, {"T:\\NOSUCH\\NUL", false}, {"Q:\\A.DBF", false},
        {".HIDDEN.DBF", false}, {"*.*", true},          {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FILE(c.path), c.found) << c.path;
}

}  // namespace
}  // namespace gesterr::dos::testing
