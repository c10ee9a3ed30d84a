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
    Ntx::create(file.string(), layout, std::move(keys));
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
    fs::create_directories(fs::path(argv[1]) / "area");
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
    } catch (const Failure& f) {
        std::fprintf(stderr, "fuzz_seeds: %s %d %s\n", f.file.c_str(), f.dos_error, f.detail.c_str());
        return 1;
    }
    return 0;
}
