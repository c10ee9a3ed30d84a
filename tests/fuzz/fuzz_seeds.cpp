// Writes the fuzzers' seed corpus: real index and table files of the shapes
// the run time makes (one page, several levels, numeric and date keys, a
// free-page chain, an empty index), tables with and without records, and key
// expressions, and a table with its memo file and an index in one input.
// Usage: fuzz_seeds <folder>; files go to <folder>/ntx, dbf, keyexpr and area.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/db/internal/dbf.h"
#include "platform/db/internal/keyexpr.h"
#include "platform/db/internal/ntx.h"
#include "platform/db/workarea.h"
#include "platform/dos/dos.h"
#include "platform/rt/text.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/support/slurp.h"

using namespace gesterr;
using namespace gesterr::db;
namespace fs = std::filesystem;

namespace {

void index_seed(const fs::path& file, NtxLayout layout, int count, std::string (*key)(int)) {
    NtxKeys keys(layout.key_size);
    for (int r = 1; r <= count; ++r) keys.add(key(r), static_cast<std::uint32_t>(r));
    Ntx::create(file.string(), layout, std::move(keys), false);
}

// A table of every field type with memos and an index on NOM, made through
// the work areas, framed as one input of area_fuzz.
void area_seed(const fs::path& folder) {
    fs::path work = folder / "making";
    fs::create_directories(work);
    std::string table = dos::dos_path((work / "T").string());
    DBCREATE(table, Value::array({Value::array({"NOM", "C", 10, 0}), Value::array({"N", "N", 6, 2}),
                                  Value::array({"D", "D", 8, 0}), Value::array({"L", "L", 1, 0}),
                                  Value::array({"M", "M", 10, 0})}));
    __DBUSE(true, {}, table, {}, false, false);
    for (int r = 1; r <= 60; ++r) {
        DBAPPEND();
        FIELDPUT(1, "K" + std::to_string(r * 37 % 23));
        FIELDPUT(2, (r - 30) / 4.0);
        FIELDPUT(3, make_date(1950 + r, 1 + r % 12, 1 + r % 28));
        FIELDPUT(4, r % 2 == 0);
        if (r % 3 == 0) FIELDPUT(5, Memo{std::string(static_cast<std::size_t>(r * 11), 'm')});
    }
    DBCREATEINDEX(table, "NOM");
    db::close_all();
    std::ofstream(folder / "area" / "table.bin", std::ios::binary)
        << fuzz::frame({test::slurp(work / "T.DBF"), test::slurp(work / "T.DBT"), test::slurp(work / "T.NTX")});
    fs::remove_all(work);
}

// Write programs (see write_fuzz): a table of a 10-character text, a number
// of 8 with 2 decimals and a memo, both indexes, then records appended and
// filled, committed, indexed again, reopened shared and edited under lock.
void write_seeds(const fs::path& folder) {
    auto record = [](int r) {
        std::string name = "K" + std::to_string(r * 37 % 23);
        std::string op = {0, 2, 0, 0, static_cast<char>(name.size())};
        op += name;
        op += {2, 1, 0, 0, static_cast<char>(r - 10), static_cast<char>(r * 7)};
        op += {2, 2, 0, static_cast<char>(25), static_cast<char>(r), static_cast<char>(r * 3)};
        op += {2, 3, 0, static_cast<char>(r)};
        op += {2, 4, 0, 11};
        op += "memo of " + std::to_string(100 + r);
        return op;
    };
    std::string fill = {9, 7, 2, 1, 3};
    for (int r = 1; r <= 20; ++r) fill += record(r);
    fill += {5, 13, 2, 14, 7, 3, 9, 7, 5, 10, 8, 0, 0, 2, 'K', '1', 1};
    std::string shared = fill + std::string{15, 1, 11, 0, 2, 0, 0, 3, 'a', 'b', 'c', 12, 0, 2, 0, 0, 1, 'z', 15, 0};
    std::string plain = {4, 3, 0, 0, 0, 0, 2, 0, 0, 2, 'a', 'b', 0, 2, 1, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 5};
    const std::pair<const char*, std::string> programs[] = {{"fill", fill}, {"shared", shared}, {"plain", plain}};
    for (const auto& [name, program] : programs) std::ofstream(folder / "write" / name, std::ios::binary) << program;
}

// Key scripts as the key script tests write them, good and bad.
void keyscript_seeds(const fs::path& folder) {
    const char* scripts[] = {"aZ1 ", "é╔", "{ENTER}{ESC}{TAB}{BS}", "{LEFT}{RIGHT}{UP}{DOWN}",
                             "{HOME}{END}{PGUP}{PGDN}{INS}{DEL}", "{F1}{F2}{F5}{F10}", "{#271}{#-40}{#0}",
                             "Q{WAIT}{ENTER}", "{{}", "{{ENTER}", "ab{FOO}", "ab{ENTER", "{#99999}", "a\xFF",
                             "{INS}a{INS}{INS}"};
    int number = 0;
    for (const char* s : scripts) std::ofstream(folder / "keyscript" / (std::to_string(++number) + ".txt")) << s;
}

// Pictures of the TRANSFORM and input field tests, each over a value of its
// kind (see picture_fuzz): the kind, the date format and decimals, the
// value's bytes; the picture; keys typed.
void picture_seeds(const fs::path& folder) {
    auto number = [](double n) { return std::string(reinterpret_cast<const char*>(&n), sizeof n); };
    const std::pair<std::string, const char*> cases[] = {
        {std::string{1, 0} + number(1234567), "999 999 999"}, {std::string{1, 0} + number(-5), "999"},
        {std::string{1, 0} + number(1234.5), "9,999.99"},     {std::string{1, 0} + number(0.5), ".99"},
        {std::string{1, 0} + number(0), "@Z 999"},            {std::string{1, 0} + number(42), "@B 9999"},
        {std::string{1, 0} + number(7), ""},                  {std::string{0, 0} + "abc", "@!"},
        {std::string{0, 0} + "abcd", "!X-X"},                 {std::string{0, 0} + "ab", "XXXX"},
        {std::string{0, 0} + "abc", "@K"},                    {std::string{0, 0} + "abc", "--"},
        {std::string{1, 0} + number(5), "9A9"},               {std::string{3, 0, 1}, "Y"},
        {std::string{3, 0, 0}, "L"},                          {std::string{2, 1, 0x40, 0x4A, 0x25, 0}, ""},
        {std::string{0, 0} + "(555) 123", "(999) 999-9999"},  {std::string{4, 0} + "note", "@! XXXX"},
    };
    int n = 0;
    for (const auto& [value, picture] : cases)
        std::ofstream(folder / "picture" / (std::to_string(++n) + ".bin"), std::ios::binary)
            << fuzz::frame({value, picture, std::string{0, '7', 1, 'x', 2, '-'}});
}

// Values to describe (see formatvar_fuzz): each kind, a long text, a memo,
// an array of three, an object with slots, an array holding itself.
void formatvar_seeds(const fs::path& folder) {
    double n = 42;
    std::string number = std::string{1} + std::string(reinterpret_cast<const char*>(&n), sizeof n);
    const std::string values[] = {
        std::string{0},
        number,
        std::string{2, 5} + "texte",
        std::string{2, static_cast<char>(255), 'x'},
        std::string{3, 0x40, 0x4A, 0x25, 0},
        std::string{4, 1},
        std::string{5, 40} + std::string(40, 'm'),
        std::string{6, 4} + "MAIN",
        std::string{7, 3, 2, 1, 'a', 4, 0, 0, 0},
        std::string{8, 5, 'E', 'R', 'R', 'O', 'R', 2, 2, 1, 'x', 4, 1},
        std::string{7, 2, 0, 0, 1, 0},
        std::string{9, 2, 3, 'a', 'b', 'c'},
    };
    int k = 0;
    for (const auto& v : values) std::ofstream(folder / "formatvar" / (std::to_string(++k) + ".bin"), std::ios::binary) << v;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    fs::path ntx = fs::path(argv[1]) / "ntx", dbf = fs::path(argv[1]) / "dbf";
    fs::create_directories(ntx);
    fs::create_directories(dbf);
    fs::create_directories(fs::path(argv[1]) / "keyexpr");
    for (const char* kind : {"area", "write", "keyscript", "picture", "formatvar", "profile"})
        fs::create_directories(fs::path(argv[1]) / kind);
    const char* expressions[] = {"NOM", "FIELD->NOM", "T->NOM", "UPPER(VILLE)+NOM", "STR(NAGE,3)",
                                 "DTOS(DNAISS)+SUBSTR(NOM,2,3)", "STRZERO(NSOLDE,10,2)",
                                 "PADL(ALLTRIM(NOM),8)+'x'", "DNAISS+1", "LACTIF",
                                 "STR(YEAR(DNAISS),4)+STR(MONTH(DNAISS),2)+STR(DAY(DNAISS),2)"};
    int number = 0;
    for (const char* e : expressions)
        std::ofstream(fs::path(argv[1]) / "keyexpr" / (std::to_string(++number) + ".txt")) << e;
    try {
        index_seed(ntx / "one_page.ntx", {"NAME", 10, 0, false}, 3,
                   [](int r) { return std::string(r == 1 ? "ALPHA" : r == 2 ? "BRAVO" : "CHARLIE"); });
        index_seed(ntx / "levels.ntx", {"UPPER(VILLE)+NOM", 100, 0, false}, 60,
                   [](int r) { return "K" + std::to_string(r * 37 % 23); });
        index_seed(ntx / "numeric.ntx", {"SOLDE", 8, 2, false}, 120,
                   [](int r) { return numeric_key((r * 7919 % 241 - 120) / 4.0, 8, 2); });
        index_seed(ntx / "date.ntx", {"DTOS(NAISS)", 8, 0, true}, 80,
                   [](int r) { return DTOS(make_date(1950 + r % 50, 1 + r % 12, 1 + r % 28)); });
        index_seed(ntx / "empty.ntx", {"NOM", 10, 0, false}, 0, [](int) { return std::string(); });
        index_seed(ntx / "freed.ntx", {"NOM", 100, 0, false}, 40,
                   [](int r) { return "F" + std::to_string(r); });
        auto freed = Ntx::open((ntx / "freed.ntx").string());
        for (int r = 1; r <= 30; ++r) freed->remove("F" + std::to_string(r), static_cast<std::uint32_t>(r));
        std::vector<Field> fields = {{"NOM", 'C', 10, 0, 0}, {"AGE", 'N', 3, 0, 0}, {"NAISS", 'D', 8, 0, 0},
                                     {"ACTIF", 'L', 1, 0, 0}};
        Table::create((dbf / "empty.dbf").string(), fields, 2024, 5, 17);
        Table::create((dbf / "rows.dbf").string(), fields, 2024, 5, 17);
        auto table = Table::open((dbf / "rows.dbf").string(), Access{});
        for (std::uint32_t n = 1; n <= 3; ++n) {
            std::string row = " NOM" + std::to_string(n) + "       " + " 4" + std::to_string(n) + "19610321T";
            row.resize(static_cast<std::size_t>(table->record_length()), ' ');
            table->write(n, row.data());
        }
        table->write_header(2024, 5, 17);
        area_seed(argv[1]);
        write_seeds(argv[1]);
        keyscript_seeds(argv[1]);
        picture_seeds(argv[1]);
        formatvar_seeds(argv[1]);
    } catch (const Failure& f) {
        std::fprintf(stderr, "fuzz_seeds: %s %d %s\n", f.file.c_str(), f.dos_error, f.detail.c_str());
        return 1;
    }
    return 0;
}
