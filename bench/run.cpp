// Runs every benchmark as whole processes, this system beside its peers,
// taking turns (A B A B ...) so that a drift of the machine's speed touches
// both, and prints each one's median time, its peak memory and the median of
// the pairwise ratios. Every run's figures (a sum and a hash of the record
// numbers in the order visited) are checked: the benchmark fails when one
// disagrees with what the tables hold.
//
//   bench_run BINDIR [RECORDS]   (BINDIR holds bench_table and the peers)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/process.h"

namespace {

namespace fs = std::filesystem;
using Command = std::vector<std::string>;

struct Run {
    double seconds = 0;  // wall time of the process, or the time it printed first
    double peak_mib = 0;
    std::string figures;  // what it printed
};

fs::path g_dir;  // the tables and outputs, removed at the end

// Runs a command with its output into `out`; ends the benchmark when it
// cannot start or fails.
Run run(const Command& command, const fs::path& out) {
    const gesterr::bench::Process p = gesterr::bench::run_process({command, {}, {}, out, false});
    if (p.exit_code != 0) {
        std::cerr << "bench_run: " << command[0] << " failed\n";
        fs::remove_all(g_dir);
        std::exit(1);
    }
    Run r;
    r.seconds = p.seconds;
    r.peak_mib = static_cast<double>(p.peak_kb) / 1024.0;
    std::ifstream in(out);
    std::getline(in, r.figures);
    return r;
}

using gesterr::bench::median;

struct Side {
    std::string name;
    Command command;
    // Turns the output into the figures to compare (by default the line as
    // printed); with `timed`, the output starts with the time to take.
    std::function<std::string(const fs::path&, const std::string&)> figures;
    bool timed = false;
};

struct Measured {
    double seconds, peak_mib;
};

bool failed = false;

// Runs `ours` and `theirs` in turn, `rounds` times after one warm-up each.
// Returns the median ratio ours/theirs and prints one line per side.
void pair(const std::string& what, const Side& ours, const Side& theirs, int rounds,
          const std::string& expected, const fs::path& dir) {
    std::vector<double> mine, others, ratios;
    double my_peak = 0, their_peak = 0;
    auto once = [&](const Side& side, std::vector<double>* times, double* peak) {
        fs::path out = dir / "OUTPUT";
        Run r = run(side.command, out);
        std::string figures = side.figures ? side.figures(out, r.figures) : r.figures;
        if (side.timed) {
            std::istringstream line(figures);
            line >> r.seconds;
            std::getline(line >> std::ws, figures);
        }
        if (figures != expected) {
            std::printf("  %s: %s printed \"%s\", the tables give \"%s\"\n", what.c_str(), side.name.c_str(),
                        figures.c_str(), expected.c_str());
            failed = true;
        }
        if (times) times->push_back(r.seconds);
        *peak = std::max(*peak, r.peak_mib);
    };
    once(ours, nullptr, &my_peak);
    once(theirs, nullptr, &their_peak);
    for (int i = 0; i < rounds; ++i) {
        once(ours, &mine, &my_peak);
        once(theirs, &others, &their_peak);
        ratios.push_back(mine.back() / others.back());
    }
    std::printf("| %s | %.3f s, %.0f MiB | %s: %.3f s, %.0f MiB | %.2f |\n", what.c_str(), median(mine), my_peak,
                theirs.name.c_str(), median(others), their_peak, median(ratios));
    std::fflush(stdout);
}

// pgdbf prints the table as SQL: the rows of the COPY block, tab-separated.
std::string pgdbf_figures(const fs::path& out, const std::string&) {
    std::ifstream in(out);
    std::string line;
    bool rows = false;
    double sum = 0;
    unsigned long long hash = 0, recno = 0;
    while (std::getline(in, line)) {
        if (!rows) {
            rows = line.rfind("\\COPY ", 0) == 0;
            continue;
        }
        if (line == "\\.") break;
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 4; ++i) std::getline(fields, field, '\t');
        sum += std::stod(field);
        hash = hash * 1000003u + ++recno;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %llu", sum, hash);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: bench_run BINDIR [RECORDS]\n";
        return 2;
    }
    fs::path bin = fs::absolute(argv[1]);
    std::string records = argc > 2 ? argv[2] : "1000000";
    fs::path dir = g_dir = fs::temp_directory_path() / ("bench_run_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string table_bin = (bin / "bench_table").string();
    std::string table = (dir / "GRANDE.DBF").string(), order = (dir / "ORDER.BIN").string();

    run({table_bin, "make", dir.string(), records}, dir / "OUTPUT");
    std::ifstream expect(dir / "EXPECT");
    std::string natural, indexed;
    std::getline(expect, natural);
    std::getline(expect, indexed);

    std::printf("| Benchmark (%s records) | This system | Peer | Ratio |\n|---|---|---|---|\n", records.c_str());
    Side scan{"ours", {table_bin, "scan", dir.string()}, {}, false};
    pair("natural scan", scan, {"C floor (1 MiB reads)", {(bin / "floor_scan").string(), table}, {}, false}, 15,
         natural, dir);
    pair("natural scan", scan, {"shapelib", {(bin / "shp_scan").string(), table}, {}, false}, 5, natural, dir);
    pair("natural scan", scan, {"pgdbf", {"pgdbf", table}, pgdbf_figures, false}, 3, natural, dir);
    pair("natural scan", scan,
         {"python3-dbfread",
          {"/usr/bin/python3", "-c",
           "import sys, dbfread\n"
           "s, h = 0, 0\n"
           "for i, r in enumerate(dbfread.DBF(sys.argv[1])):\n"
           "    s += float(r['SOMME']); h = (h * 1000003 + i + 1) % 2**64\n"
           "print('%.2f %d' % (s, h))",
           table},
          {},
          false},
         1, natural, dir);
    Side ordered{"ours", {table_bin, "order", dir.string()}, {}, false};
    pair("index-order scan", ordered,
         {"C floor (memory map)", {(bin / "floor_order").string(), "map", table, order}, {}, false}, 9, indexed, dir);
    pair("index-order scan", ordered,
         {"C floor (one read per record)", {(bin / "floor_order").string(), "read", table, order}, {}, false}, 5,
         indexed, dir);
    for (const char* kind : {"random", "towns", "names"}) {
        // Both print the hash of the same sorted keys; the expected figures
        // are the floor's, checked against ours.
        Run floor = run({(bin / "floor_sort").string(), kind}, dir / "OUTPUT");
        std::string hash = floor.figures.substr(floor.figures.find(' ') + 1);
        pair(std::string("index build, ") + kind + " keys", {"ours", {table_bin, "sort", kind}, {}, true},
             {"C qsort of fixed-width items", {(bin / "floor_sort").string(), kind}, {}, true}, 5, hash, dir);
    }
    Run open = run({table_bin, "open", dir.string()}, dir / "OUTPUT");
    double small, large, deep;
    std::istringstream(open.figures) >> small >> large >> deep;
    std::printf("| table open + close | 10 records %.1f us, %s records %.1f us, 10 records 4 folders down %.1f us "
                "| | %.2f (size), %.2f (depth) |\n",
                small, records.c_str(), large, deep, large / small, deep / small);
    fs::remove_all(dir);
    if (failed) std::printf("bench_run: figures disagree\n");
    return failed ? 1 : 0;
}
