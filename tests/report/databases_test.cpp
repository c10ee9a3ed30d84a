/*
 * Checks the section of the error report that describes the open tables. The tests build real
 * tables, indexes, filters and relations in T:, call LIT_BASES on the report and compare the lines
 * read back from its file. The work areas and the selected area are shared state, so the order of
 * opening, closing and selecting decides which area a table lands in and which row is marked as
 * current. The listing runs from area 1 to the first area without a table, which is why several
 * tests leave a gap on purpose.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/rt/cp437.h"
#include "platform/rt/text.h"
#include "report/sections.h"
#include "tests/report/report_fixture.h"

namespace gesterr {
namespace {

using Lines = std::vector<std::string>;

// Code page 437 lines of a UTF-8 text, one a line.
Lines from_utf8(std::string_view text) {
    Lines out;
    // A line is taken only when its line feed is found, so text after the last one is dropped.
    // "\na\n" gives "" and "a": a raw string that opens with a line break therefore yields an
    // empty first line.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string_view::npos; at = end + 1)
        out.push_back(cp437::from_host(text.substr(at, end - at)));
    return out;
}

// Fixture with a fixed date and a four-digit year. Tables written during a test carry that date as
// their last update, which is how 21/03/1991 gets into the expected rows.
class Databases : public test::ReportFileTest {
protected:
    void SetUp() override {
        ReportFileTest::SetUp();
        // The clock has to be set before a table is created, because the update date is taken from
        // it.
        ASSERT_TRUE(set_fixed_clock("1991-03-21 14:05:09"));
        SET(_SET_DATEFORMAT, "dd/mm/yyyy");
    }

    // A table of these fields and records in T:, opened in the lowest free
    // area under `alias` (NIL: its name).
    static void open_table(const std::string& name, const Array& fields, const std::vector<Array>& records,
                           const Value& alias = {}) {
        Array structure;
        for (const Value& f : fields) structure.push_back(f);
        DBCREATE("T:\\" + name, Value::array(structure));
        // This ASSERT returns from the helper alone; the calling test carries on, with the table
        // not opened and no records added.
        ASSERT_TRUE(__DBUSE(true, Value(), "T:\\" + name, alias, Value(), false));
        for (const Array& r : records) {
            DBAPPEND();
            // Fields are numbered from 1 while the record array counts from 0. The values go into
            // the record DBAPPEND has just made current, so the two calls must stay paired.
            for (std::size_t i = 0; i < r.size(); ++i) FIELDPUT(static_cast<int>(i + 1), r[i]);
        }
        DBCOMMIT();
    }
    static Value field(const char* name, const char* type, int length, int decimals) {
        return Value::array({name, type, length, decimals});
    }
    // A filter condition that holds for any record. The report shows the filter's text, which is
    // passed separately, so the block can stay trivial and hide no record.
    static Value always() {
        return Value::block([](std::span<Value>) { return Value(true); });
    }

    // Areas 1, 2 and 4 in use, 3 not: CLIENTS with two indexes, the second
    // controlling, and two relations, the first into COMMANDES1 (an alias
    // of ten characters) which has a filter and a deleted current record.
    void three_areas() {
        // The record length shown in the report follows from these fields: 3 + 20 + 10 + 4 + 8 is
        // 45, plus one byte for the deletion mark makes 46. The same sum for CMD is 6 + 3 + 1 =
        // 10.
        open_table("CLIENTS",
                   {field("NOM", "C", 3, 0), field("VILLE", "C", 20, 0), field("SOLDE", "N", 10, 2),
                    field("CODE", "N", 4, 0), field("NAISSANCE", "D", 8, 0)},
                   {{"AAA", "Paris", 1.5, 1, make_date(1960, 1, 2)},
                    {"BBB", "Brest", 2, 2, make_date(1970, 3, 4)},
                    {"CCC", "Lyon", -3, 7, Date{}}});
        DBCREATEINDEX("T:\\CLINOM", "NOM");
        DBCREATEINDEX("T:\\CLIVIL", "VILLE");
        // The index list is emptied and rebuilt so that NOM is order 1 and VILLE order 2, whatever
        // creating the files left open. DBSETORDER(2) then makes VILLE the controlling one, marked
        // "(actif)" in the report.
        __DBCLEARI();
        __DBSETIND("T:\\CLINOM");
        __DBSETIND("T:\\CLIVIL");
        DBSETORDER(2);
        open_table("CMD", {field("NUMERO", "N", 6, 0), field("CLIENT", "C", 3, 0)}, {{1, "AAA"}, {2, "BBB"}},
                   "COMMANDES1");
        // The deletion mark goes on record 2, the one the relation from CLIENTS later leads to, so
        // the flags table shows "Oui" under Deleted() for it.
        DBGOTO(2);
        DBDELETE();
        DBCOMMIT();
        __DBSETFIL(always(), "CLIENT <> 'ZZZ'");
        open_table("VIDE", {field("X", "C", 1, 0)}, {});
        open_table("CACHE", {field("X", "C", 1, 0)}, {{"x"}});
        // VIDE was opened just to hold area 3, so that CACHE would land in area 4. Closing VIDE
        // makes the gap, and CACHE must then be missing from the listing.
        DBSELECTAREA(3);
        DBCLOSEAREA();
        DBSELECTAREA(1);
        // Relations belong to the selected area, hence the switch to area 1 first. COMMANDES1 has
        // no index, so the value is used as a record number: CODE is 2 for BBB, which leads to
        // record 2. The second relation is there to show that the report names just the first.
        __DBSETREL(2, Value::block([](std::span<Value>) { return FIELDGET(4); }), "CODE");
        __DBSETREL(4, Value::block([](std::span<Value>) { return Value(1); }), "1");
        DBGOTOP();  // BBB, the first town in order; COMMANDES1 goes to record 2
    }
};

// A table in area 2 does not count when area 1 is empty: the listing stops before it starts and
// gives the "no table open" line. The ALIAS check proves that SEUL really is open at that moment.
TEST_F(Databases, NoTableInAreaOne) {
    open_table("PREMIER", {field("X", "C", 1, 0)}, {});
    open_table("SEUL", {field("X", "C", 1, 0)}, {});
    DBSELECTAREA(1);
    DBCLOSEAREA();
    ASSERT_EQ(ALIAS(2), "SEUL");
    LIT_BASES(report);
    EXPECT_EQ(lines(), (Lines{"", "  -> Pas de base ouverte ", ""}));
}

TEST_F(Databases, AreasUpToTheFirstGap) {
    three_areas();
    // Selecting area 2 puts the star on the COMMANDES1 row, and lets the checks after the call
    // prove that the report restores the selection.
    DBSELECTAREA(2);
    LIT_BASES(report);
    EXPECT_EQ(SELECT(), 2) << "the selection is as it was";
    EXPECT_EQ(in_area(1, [] { return RECNO(); }), 2) << "no record pointer moves";
    // The lines as they read, in UTF-8 (a long list of code page 437
    // literals is more than clang 14 compiles).
    const Lines expected = from_utf8(R"(
  + Description générale des bases
     ┌────────────┬──────┬────────────┬────────────────────────┬───────┐
     │   Alias    │ Zone │    Date    │      Enregistrement    │Nbre de│
     │            │      │mise à jour │N° Cour.│ Nombre │Taille│champs │
     ├────────────┼──────┼────────────┼────────┼────────┼──────┼───────┤
     │   CLIENTS  │  1   │ 21/03/1991 │   2    │   3    │  46  │   5   │
     │ * COMMANDES│  2   │ 21/03/1991 │   2    │   2    │  10  │   2   │
     └────────────┴──────┴────────────┴────────┴────────┴──────┴───────┘
     * : Alias courant

  + Description de l'alias 'CLIENTS'
     -> Les champs
            ┌────────────┬────────────┬────────────┬────────────┐
            │     Nom    │    Type    │  Longueur  │ Décimales  │
            ├────────────┼────────────┼────────────┼────────────┤
            │    NOM     │     C      │     3      │            │
            │   VILLE    │     C      │     20     │            │
            │   SOLDE    │     N      │     10     │     2      │
            │    CODE    │     N      │     4      │     0      │
            │ NAISSANCE  │     D      │     8      │            │
            └────────────┴────────────┴────────────┴────────────┘
     -> Index                   ? Oui
         - Extension            : .NTX
         - Clef de l'index n°1  : NOM
         - Clef de l'index n°2  : VILLE (actif)
     -> Filtre actif            : aucun
     -> Relation                : CODE
         - Alias en relation    : COMMANDES1

  + Description de l'alias 'COMMANDES1'
     -> Les champs
            ┌────────────┬────────────┬────────────┬────────────┐
            │     Nom    │    Type    │  Longueur  │ Décimales  │
            ├────────────┼────────────┼────────────┼────────────┤
            │   NUMERO   │     N      │     6      │     0      │
            │   CLIENT   │     C      │     3      │            │
            └────────────┴────────────┴────────────┴────────────┘
     -> Index                   ? Non
     -> Filtre actif            : CLIENT <> 'ZZZ'
     -> Relation                : aucune

  + Etat des indicateurs des bases
            ┌────────────┬───────┬───────┬───────────┬─────────┐
            │   Alias    │ Eof() │ Bof() │ Deleted() │ Found() │
            ├────────────┼───────┼───────┼───────────┼─────────┤
            │   CLIENTS  │  Non  │  Non  │    Non    │   Non   │
            │ * COMMANDES│  Non  │  Non  │    Oui    │   Oui   │
            └────────────┴───────┴───────┴───────────┴─────────┘
            * : Alias courant

)");
    const Lines got = lines();
    EXPECT_EQ(got, expected);
    for (std::size_t i : {6u, 7u}) EXPECT_EQ(got.at(i).size(), 72u);
    EXPECT_EQ(got.at(16).size(), 65u);
    EXPECT_EQ(got.at(46).size(), 64u);
}

// The selected area without a table marks no row; natural order lists no
// extension and no key.
TEST_F(Databases, NoSelectedTableAndNaturalOrder) {
    three_areas();
    // Order 0 is set while CLIENTS is still selected, then the empty area 3 is selected. The
    // indexes stay open, yet the report answers "Non" because none controls the order.
    DBSETORDER(0);
    DBSELECTAREA(3);
    LIT_BASES(report);
    const Lines got = lines();
    for (const std::string& line : got)
        if (line.find("│"_cp) != std::string::npos) {
            EXPECT_EQ(line.find(" * "), std::string::npos) << line;
        }
    // The legend is still printed once under each table; the two differ by their indent of 5 or 12
    // spaces.
    EXPECT_EQ(std::count(got.begin(), got.end(), "     * : Alias courant"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "            * : Alias courant"), 1);
    // The first match belongs to CLIENTS, described before COMMANDES1. The filter line coming
    // straight after it shows that the extension and key lines were left out.
    const auto index = std::find(got.begin(), got.end(), "     -> Index                   ? Non");
    ASSERT_NE(index, got.end());
    EXPECT_EQ(*(index + 1), "     -> Filtre actif            : aucun");
}

// A count of nine digits is cut to its first eight in its cell. The table
// is a sparse file whose header says 123,456,789 records of two bytes.
// A key expression, a filter text and a relation text are copied whole,
// but for the bytes that would end or hide a line, written as their codes.
TEST_F(Databases, NoTextForgesALine) {
    open_table("CLIENTS", {field("NOM", "C", 3, 0)}, {{"AAA"}});
    open_table("CMD", {field("X", "C", 1, 0)}, {{"x"}});
    DBSELECTAREA(1);
    // The control bytes sit inside a quoted constant, so the key is still a valid expression that
    // can be evaluated to build the index.
    DBCREATEINDEX("T:\\CLINOM", "NOM+\"\r\n\x1A\"");
    __DBSETFIL(always(), "NOM <> '\r\n' .AND. NOM <> '\x1A'");
    __DBSETREL(2, Value::block([](std::span<Value>) { return Value(1); }), "\r\n1");
    LIT_BASES(report);
    const Lines got = lines();
    // Returns the first line with this start, which is the one for CLIENTS in area 1. If there is
    // none, the returned text names the label in the failure message.
    const auto with = [&got](const std::string& label) {
        for (const std::string& line : got)
            if (line.starts_with(label)) return line;
        return std::string("no line ") + label;
    };
    EXPECT_EQ(with("         - Clef"), "         - Clef de l'index n°1  : NOM+\"\\x0D\\x0A\\x1A\" (actif)"_cp);
    EXPECT_EQ(with("     -> Filtre"), "     -> Filtre actif            : NOM <> '\\x0D\\x0A' .AND. NOM <> '\\x1A'");
    EXPECT_EQ(with("     -> Relation"), "     -> Relation                : \\x0D\\x0A1");
    EXPECT_EQ(INDEXKEY(1), "NOM+\"\r\n\x1A\"") << "the work area gives the expression whole";
    // The explicit length 4 brings the zero byte into the search set; without it the string would
    // end at that byte.
    for (const std::string& line : got) EXPECT_EQ(line.find_first_of(std::string("\r\n\x1A\0", 4)), std::string::npos);
}

TEST_F(Databases, ANumberLongerThanItsCellIsCut) {
    open_table("GROS", {field("X", "C", 1, 0)}, {{"x"}});
    // The table is closed before its file is patched, so that the work area does not hold the old
    // record count.
    DBCLOSEAREA();
    const std::string file = host("GROS.DBF");
    const std::string header = content("GROS.DBF");
    const unsigned count = 123456789;
    const unsigned header_length = static_cast<unsigned char>(header[8]) | static_cast<unsigned char>(header[9]) << 8;
    {
        // Opening for input as well as output keeps the existing content; output alone would empty
        // the file.
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(4);
        // The record count is stored at offset 4, lowest byte first: 123456789 is 0x075BCD15,
        // written as 15 CD 5B 07.
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>(count >> (8 * i) & 0xFF));
    }
    // A record is the deletion mark plus one character, two bytes. Growing the file to the size
    // the header promises, plus a final byte, makes the count agree with the length.
    std::filesystem::resize_file(file, header_length + 2ull * count + 1);
    ASSERT_TRUE(__DBUSE(true, Value(), "T:\\GROS", Value(), Value(), false));
    ASSERT_EQ(LASTREC(), 123456789);
    LIT_BASES(report);
    EXPECT_EQ(lines().at(6), "     │ * GROS     │  1   │ 21/03/1991 │   1    │12345678│  2   │   1   │"_cp);
}

}  // namespace
}  // namespace gesterr
