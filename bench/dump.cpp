// The dump of a table of a million records (bench_table's GRANDE.DBF: four
// text and number fields and a date) into UTF-8 text, as whole processes
// taking turns round after round: `gesterr-dbf dump` (CSV), pgdbf (its
// PostgreSQL COPY text, converted from code page 437), python3-dbfread
// (CSV through Python's csv module) and the floor, `cat` of the table into a
// file (the cheapest way to write as many bytes). Every output is checked to
// hold each record once. Prints each one's median time and spread and the
// median of the per-round ratios, then the goal's line.
//
//   bench_dump [RECORDS]   (default 1000000)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "bench/process.h"

namespace {

namespace fs = std::filesystem;
using gesterr::bench::median;

constexpr int kRounds = 3;

struct Peer {
    const char* name;
    std::vector<std::string> argv;
    // The records the output holds (lines of data), to be checked.
    std::function<long(const fs::path&)> records;
    std::vector<double> seconds;
};

long lines_of(const fs::path& out) {
    std::ifstream in(out, std::ios::binary);
    long n = 0;
    std::vector<char> buf(1 << 20);
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
        n += std::count(buf.data(), buf.data() + in.gcount(), '\n');
    return n;
}

// pgdbf's output: the data lines between its COPY line and "\\.".
long copy_lines(const fs::path& out) {
    std::ifstream in(out, std::ios::binary);
    long n = 0;
    bool data = false;
    for (std::string line; std::getline(in, line);) {
        if (data && line == "\\.") data = false;
        else if (data) ++n;
        else if (line.rfind("COPY ", 0) == 0 || line.rfind("\\COPY ", 0) == 0) data = true;
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const long records = argc > 1 ? std::stol(argv[1]) : 1000000;
    const fs::path dir = fs::temp_directory_path() / ("bench_dump_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto fail = [&](const std::string& why) {
        std::cerr << "bench_dump: " << why << "\n";
        fs::remove_all(dir);
        return 1;
    };
    auto made = gesterr::bench::run_process({{GESTERR_BENCH_TABLE, "make", dir.string(), std::to_string(records)}, {}, {}, "/dev/null", true});
    if (made.exit_code != 0) return fail("bench_table make failed");
    const std::string table = (dir / "GRANDE.DBF").string();
    const long table_bytes = static_cast<long>(fs::file_size(table));

    std::vector<Peer> peers = {
        {"gesterr-dbf", {GESTERR_DBF_TOOL, "dump", table}, [](const fs::path& o) { return lines_of(o) - 1; }, {}},
        {"pgdbf", {"pgdbf", "-s", "cp437", "-P", table}, copy_lines, {}},
        {"dbfread", {"/usr/bin/python3", GESTERR_DBFREAD_SCRIPT, table}, [](const fs::path& o) { return lines_of(o) - 1; }, {}},
        {"floor (cat)", {"cat", table},
         [&](const fs::path& o) { return static_cast<long>(fs::file_size(o)) == table_bytes ? records : -1; }, {}},
    };
    const fs::path out = dir / "out";
    for (int round = 0; round < kRounds; ++round) {
        for (auto& p : peers) {
            auto run = gesterr::bench::run_process({p.argv, {}, {}, out, true});
            if (run.exit_code != 0) return fail(std::string(p.name) + " failed");
            long got = p.records(out);
            if (got != records)
                return fail(std::string(p.name) + " gave " + std::to_string(got) + " records, not " + std::to_string(records));
            p.seconds.push_back(run.seconds);
        }
    }
    for (const auto& p : peers) {
        auto [lo, hi] = std::minmax_element(p.seconds.begin(), p.seconds.end());
        std::printf("dump %ld records: %-12s median %.3f s (%.3f to %.3f)\n", records, p.name, median(p.seconds), *lo, *hi);
    }
    auto ratio = [&](std::size_t peer) {
        std::vector<double> r;
        for (int i = 0; i < kRounds; ++i) r.push_back(peers[0].seconds[i] / peers[peer].seconds[i]);
        return median(r);
    };
    double to_pgdbf = ratio(1), to_dbfread = ratio(2);
    std::printf("goal: dump 1M records %.2fx pgdbf, %.2fx dbfread (at most 1.0x): %s\n", to_pgdbf, to_dbfread,
                to_pgdbf <= 1.0 && to_dbfread <= 1.0 ? "met" : "NOT met");
    fs::remove_all(dir);
    return 0;
}
