// The benchmarks' side of this system, one job per run so that each is
// measured as a whole process beside its C peer:
//
//   bench_table make DIR N   the tables: DIR/GRANDE.DBF (N records) with its
//                            index GRANDE.NTX on NOM, ORDER.BIN (the record
//                            numbers in index order, for the floors),
//                            EXPECT (the figures each scan must print) and
//                            PETITE.DBF (10 records) at DIR and 4 folders down
//   bench_table scan DIR HOW natural order, the table opened exclusive or
//                            shared: sum of SOMME, hash of RECNO(), after
//                            the seconds from the open to the close;
//                            "jump": the second half from a DBGOTO, then
//                            the first from another; "order": in the order
//                            of GRANDE.NTX
//   bench_table calls DIR    an exclusive open and close of PETITE between
//                            marks that strace shows (getppid)
//   bench_table open DIR     mean time of USE + close: 10 and N records, in
//                            the drive's root and 4 folders down
//   bench_table append DIR N appends N records to a new exclusive table
//                            with a memo field and two indexes; prints the
//                            time per record in microseconds, the record
//                            count and a hash of the keys in index order
//   bench_table sort KIND    builds an index of the keys of peers/keys.h;
//                            prints the build's time and a hash of the
//                            record numbers in index order
//
// Figures are printed as the C peers print them (peers/floor.h).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>

#include "bench/process.h"
#include "platform/db/internal/ntx.h"
#include "platform/db/workarea.h"
#include "platform/dos/drives.h"
#include "platform/rt/error.h"

extern "C" {
#include "bench/peers/floor.h"
#include "bench/peers/keys.h"
}

namespace {

using namespace gesterr;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using gesterr::bench::seconds_since;

const char* const deep = "A\\B\\C\\D\\";

// The record numbers of the records in (NOM, record number) order.
std::vector<std::uint32_t> index_order(const std::vector<std::string>& names) {
    std::vector<std::uint32_t> order(names.size());
    std::iota(order.begin(), order.end(), 1u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return names[a - 1] < names[b - 1]; });
    return order;
}

void create(const std::string& dos_name, int n, std::vector<std::string>* names, double* sum) {
    DBCREATE(dos_name, Value::array({Value::array({"NOM", "C", 20, 0}), Value::array({"VILLE", "C", 25, 0}),
                                     Value::array({"RUE", "C", 24, 0}), Value::array({"SOMME", "N", 12, 2}),
                                     Value::array({"NE", "D", 8, 0})}));
    __DBUSE(true, {}, dos_name, {}, false, false);
    std::uint64_t state = 7;
    char name[20], town[25];
    for (int i = 1; i <= n; ++i) {
        make_key("names", &state, name);
        make_key("towns", &state, town);
        double v = (i % 4000) * 0.25;  // exact in binary: every sum is exact
        DBAPPEND();
        FIELDPUT(1, std::string(name, sizeof name));
        FIELDPUT(2, std::string(town, sizeof town));
        FIELDPUT(3, "RUE " + std::to_string(i % 997));
        FIELDPUT(4, v);
        if (names) names->emplace_back(name, sizeof name);
        *sum += v;
    }
    DBCLOSEAREA();
}

int make(const fs::path& dir, int n) {
    fs::create_directories(dir / "A/B/C/D");
    dos::start_drives({{'D', dir.string()}}, 'D');
    std::vector<std::string> names;
    double sum = 0, ignored = 0;
    create("D:\\GRANDE", n, &names, &sum);
    create("D:\\PETITE", 10, nullptr, &ignored);
    create(std::string("D:\\") + deep + "PETITE", 10, nullptr, &ignored);
    __DBUSE(true, {}, "D:\\GRANDE", {}, false, false);
    DBCREATEINDEX("D:\\GRANDE", "NOM");
    DBCLOSEAREA();

    auto order = index_order(names);
    std::ofstream(dir / "ORDER.BIN", std::ios::binary)
        .write(reinterpret_cast<const char*>(order.data()), static_cast<std::streamsize>(order.size() * 4));
    std::uint64_t natural = 0, indexed = 0;
    for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(n); ++i) natural = visit(natural, i);
    for (std::uint32_t r : order) indexed = visit(indexed, r);
    std::FILE* expect = std::fopen((dir / "EXPECT").c_str(), "w");
    std::fprintf(expect, "%.2f %llu\n%.2f %llu\n", sum, static_cast<unsigned long long>(natural), sum,
                 static_cast<unsigned long long>(indexed));
    std::fclose(expect);
    return 0;
}

int scan(const fs::path& dir, const std::string& how) {
    dos::start_drives({{'D', dir.string()}}, 'D');
    auto t = Clock::now();
    __DBUSE(true, {}, "D:\\GRANDE", {}, how == "shared", true);
    if (how == "order") __DBSETIND("D:\\GRANDE");
    int somme = FIELDPOS("SOMME");
    double sum = 0;
    std::uint64_t hash = 0;
    auto to_end = [&] {
        for (; !DBEOF(); DBSKIP()) {
            sum += FIELDGET(somme).num();
            hash = visit(hash, static_cast<unsigned>(RECNO()));
        }
    };
    if (how == "jump") {
        // Two jumps: to the middle, then back to the top for the first half.
        int half = LASTREC() / 2 + 1;
        DBGOTO(half);
        to_end();
        for (DBGOTO(1); RECNO() < half; DBSKIP()) {
            sum += FIELDGET(somme).num();
            hash = visit(hash, static_cast<unsigned>(RECNO()));
        }
    } else {
        DBGOTOP();
        to_end();
    }
    DBCLOSEAREA();
    print_timed_figures(seconds_since(t), sum, hash);
    return 0;
}

// One exclusive open of PETITE between two marks that strace shows
// (getppid), then its close between the second and a third.
int open_calls(const fs::path& dir) {
    dos::start_drives({{'D', dir.string()}}, 'D');
    ::getppid();
    __DBUSE(true, {}, "D:\\PETITE", {}, false, false);
    ::getppid();
    DBCLOSEAREA();
    ::getppid();
    return 0;
}

int open_times(const fs::path& dir) {
    dos::start_drives({{'D', dir.string()}}, 'D');
    auto mean_open = [](const std::string& dos_name) {
        constexpr int opens = 2000;
        auto t = Clock::now();
        for (int i = 0; i < opens; ++i) {
            __DBUSE(true, {}, dos_name, {}, false, true);
            DBCLOSEAREA();
        }
        return seconds_since(t) / opens * 1e6;
    };
    double small = mean_open("D:\\PETITE"), large = mean_open("D:\\GRANDE"),
           small_deep = mean_open(std::string("D:\\") + deep + "PETITE");
    std::printf("%.2f %.2f %.2f\n", small, large, small_deep);
    return 0;
}

int append(const fs::path& dir, int n) {
    fs::create_directories(dir);
    dos::start_drives({{'D', dir.string()}}, 'D');
    DBCREATE("D:\\AJOUT", Value::array({Value::array({"NOM", "C", 20, 0}), Value::array({"VILLE", "C", 25, 0}),
                                         Value::array({"SOMME", "N", 12, 2}), Value::array({"NOTE", "M", 10, 0})}));
    __DBUSE(true, {}, "D:\\AJOUT", {}, false, false);
    DBCREATEINDEX("D:\\AJNOM", "NOM");
    DBCREATEINDEX("D:\\AJVILLE", "VILLE");
    DBCLOSEAREA();
    __DBUSE(true, {}, "D:\\AJOUT", {}, false, false);
    __DBSETIND("D:\\AJNOM");
    __DBSETIND("D:\\AJVILLE");
    std::uint64_t state = 11;
    char name[20], town[25];
    auto t = Clock::now();
    for (int i = 1; i <= n; ++i) {
        make_key("names", &state, name);
        make_key("towns", &state, town);
        DBAPPEND();
        FIELDPUT(1, std::string(name, sizeof name));
        FIELDPUT(2, std::string(town, sizeof town));
        FIELDPUT(3, i * 0.25);
        if (i % 10 == 0) FIELDPUT(4, "note " + std::to_string(i));
    }
    DBCOMMIT();
    double took = seconds_since(t);
    std::uint64_t hash = 0;
    for (DBGOTOP(); !DBEOF(); DBSKIP()) hash = visit(hash, static_cast<unsigned>(RECNO()));
    int count = LASTREC();
    DBCLOSEAREA();
    std::printf("%.3f %d %llu\n", took / n * 1e6, count, static_cast<unsigned long long>(hash));
    return 0;
}

int sort(const char* kind) {
    int width = key_width(kind);
    if (width == 0) return 2;
    db::NtxKeys keys(width);
    keys.reserve(key_count);
    std::uint64_t state = 1991;
    std::vector<char> key(static_cast<std::size_t>(width));
    for (std::uint32_t i = 0; i < key_count; ++i) {
        make_key(kind, &state, key.data());
        keys.add(std::string_view(key.data(), key.size()), i + 1);
    }
    fs::path file = fs::temp_directory_path() / ("bench_sort_" + std::to_string(::getpid()) + ".ntx");
    auto t = Clock::now();
    auto index = db::Ntx::create(file.string(), db::NtxLayout{"KEY", width, 0, false}, std::move(keys), false);
    double took = seconds_since(t);
    std::uint64_t hash = 0;
    for (bool on = index->first(); on; on = index->next()) hash = visit(hash, index->recno());
    index.reset();
    fs::remove(file);
    std::printf("%.6f %llu\n", took, static_cast<unsigned long long>(hash));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string job = argc > 1 ? argv[1] : "";
    try {
        if (job == "make" && argc == 4) return make(argv[2], std::stoi(argv[3]));
        if (job == "scan" && argc == 4) return scan(argv[2], argv[3]);
        if (job == "calls" && argc == 3) return open_calls(argv[2]);
        if (job == "open" && argc == 3) return open_times(argv[2]);
        if (job == "append" && argc == 4) return append(argv[2], std::stoi(argv[3]));
        if (job == "sort" && argc == 3) return sort(argv[2]);
    } catch (const UnhandledError& e) {
        std::cerr << "bench_table: " << e.message << "\n";
        return 1;
    } catch (const db::Failure& f) {
        std::cerr << "bench_table: " << f.file << ": " << f.detail << "\n";
        return 1;
    }
    std::cerr << "usage: bench_table make DIR N | scan DIR exclusive|shared|jump|order | calls DIR | open DIR | append DIR N | sort KIND\n";
    return 2;
}
