// Runs every benchmark as whole processes, this system beside its floors
// and peers, taking turns (A B A B ...) so that a drift of the machine's
// speed touches both, at each size of table given (10,000, 100,000 and
// 1,000,000 records by default) so that the growth shows. Each pair prints
// the median times, the peak memory and the median of the rounds' ratios
// with their quartiles, of the whole processes and, where both sides time
// their own work, of that work measured in the process; a goal prints one
// line "goal: <path> <size>: <figure>x <floor> (at most <goal>x): met" (or
// "NOT met"), its figure the median ratio in the process where there is
// one. Every run's figures (a sum and a hash of the record numbers in the
// order visited) are checked: the benchmark fails when one disagrees with
// what the tables hold.
//
//   bench_run BINDIR [RECORDS...]   (BINDIR holds bench_table and the peers)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/process.h"

extern "C" {
#include "bench/peers/floor.h"
}

namespace {

namespace fs = std::filesystem;
using Command = std::vector<std::string>;

struct Run {
    double seconds = 0;  // wall time of the process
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
    // printed); with `timed`, the output starts with the seconds of the
    // work measured in the process.
    std::function<std::string(const fs::path&, const std::string&)> figures;
    bool timed = false;
    std::string expected = {};  // the figures it must print, when not the pair's
};

// The median of a benchmark's ratios and their first and last quartiles.
struct Ratio {
    double median = 0, low = 0, high = 0;
};
Ratio ratio_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {median(v), v[v.size() / 4], v[(v.size() * 3) / 4]};
}

struct Pair {
    Ratio whole;                    // of the whole processes
    std::optional<Ratio> inside;    // of the work timed in the process, where both sides time it
    double my_peak = 0, their_peak = 0;
    // The figure a goal is judged on: in the process where there is one.
    double figure() const { return inside ? inside->median : whole.median; }
};

bool failed = false;
int goals = 0, goals_met = 0;

void goal(const std::string& path, const std::string& size, double figure, const std::string& floor, double most) {
    // Judged as printed, to two places.
    figure = std::round(figure * 100) / 100;
    const bool met = figure <= most;
    ++goals;
    goals_met += met;
    std::printf("goal: %s %s: %.2fx %s (at most %.2gx): %s\n", path.c_str(), size.c_str(), figure, floor.c_str(), most,
                met ? "met" : "NOT met");
    std::fflush(stdout);
}

// Runs `ours` and `theirs` in turn, `rounds` times after one warm-up each,
// and prints one line for the pair.
Pair pair(const std::string& what, const Side& ours, const Side& theirs, int rounds, const std::string& expected,
          const fs::path& dir) {
    std::vector<double> mine, others, whole, inside;
    Pair p;
    auto once = [&](const Side& side, double* peak) {
        fs::path out = dir / "OUTPUT";
        Run r = run(side.command, out);
        std::string figures = side.figures ? side.figures(out, r.figures) : r.figures;
        double in_process = 0;
        if (side.timed) {
            std::istringstream line(figures);
            line >> in_process;
            std::getline(line >> std::ws, figures);
        }
        const std::string& wanted = side.expected.empty() ? expected : side.expected;
        if (figures != wanted) {
            std::printf("  %s: %s printed \"%s\", the tables give \"%s\"\n", what.c_str(), side.name.c_str(),
                        figures.c_str(), wanted.c_str());
            failed = true;
        }
        *peak = std::max(*peak, r.peak_mib);
        return std::pair{r.seconds, in_process};
    };
    once(ours, &p.my_peak);
    once(theirs, &p.their_peak);
    const bool timed = ours.timed && theirs.timed;
    for (int i = 0; i < rounds; ++i) {
        auto [a, a_in] = once(ours, &p.my_peak);
        auto [b, b_in] = once(theirs, &p.their_peak);
        mine.push_back(a);
        others.push_back(b);
        whole.push_back(a / b);
        if (timed) inside.push_back(a_in / b_in);
    }
    p.whole = ratio_of(whole);
    if (timed) p.inside = ratio_of(inside);
    std::printf("| %s | %.3f s, %.0f MiB | %s: %.3f s, %.0f MiB | %.2f [%.2f, %.2f]", what.c_str(), median(mine),
                p.my_peak, theirs.name.c_str(), median(others), p.their_peak, p.whole.median, p.whole.low,
                p.whole.high);
    if (p.inside) std::printf(", in process %.2f [%.2f, %.2f]", p.inside->median, p.inside->low, p.inside->high);
    std::printf(" |\n");
    std::fflush(stdout);
    return p;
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

// The figures of the jump scan of n records: records n / 2 + 1 to n, then
// 1 to n / 2.
std::string jump_figures(const std::string& natural, unsigned n) {
    std::uint64_t hash = 0;
    for (unsigned r = n / 2 + 1; r <= n; ++r) hash = visit(hash, r);
    for (unsigned r = 1; r <= n / 2; ++r) hash = visit(hash, r);
    return natural.substr(0, natural.find(' ')) + " " + std::to_string(hash);
}

// The system calls of an exclusive open of a table without memo or index
// (and of its close), counted by strace between the marks bench_table
// prints; the goal is at most 6, against the 5 of a hand open (the open,
// its size, the mark of its uses, its lock, the read of the header).
void open_calls(const fs::path& bin, const fs::path& dir) {
    const fs::path log = dir / "STRACE";
    const gesterr::bench::Process p = gesterr::bench::run_process(
        {{"strace", "-o", log.string(), (bin / "bench_table").string(), "calls", dir.string()}, {}, {}, "/dev/null", true});
    std::ifstream in(log);
    std::vector<std::vector<std::string>> between(1);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("getppid(", 0) == 0) between.emplace_back();
        else between.back().push_back(line.substr(0, line.find('(')));
    }
    if (p.exit_code != 0 || between.size() != 4) {
        std::printf("table open: strace could not count the system calls\n");
        return;
    }
    auto names = [](const std::vector<std::string>& calls) {
        std::string s;
        for (const auto& c : calls) s += (s.empty() ? "" : " ") + c;
        return s;
    };
    std::printf("table open, exclusive, no memo or index: %zu system calls (%s); close: %zu (%s)\n",
                between[1].size(), names(between[1]).c_str(), between[2].size(), names(between[2]).c_str());
    goal("exclusive table open", "10 records", static_cast<double>(between[1].size()) / 5,
         "the system calls of a hand open (5)", 6.0 / 5);
}

// The paths of one size of table.
void one_size(const fs::path& bin, const fs::path& dir, const std::string& records, bool peers) {
    std::string table_bin = (bin / "bench_table").string();
    std::string table = (dir / "GRANDE.DBF").string(), order = (dir / "ORDER.BIN").string();
    fs::create_directories(dir);
    run({table_bin, "make", dir.string(), records}, dir / "OUTPUT");
    std::ifstream expect(dir / "EXPECT");
    std::string natural, indexed;
    std::getline(expect, natural);
    std::getline(expect, indexed);
    const unsigned n = static_cast<unsigned>(std::stoul(records));
    const int rounds = n >= 10000000 ? 5 : 15;
    const std::string size = records + " records";

    std::printf("\n| Benchmark (%s records) | This system | Peer | Ratio [quartiles] |\n|---|---|---|---|\n",
                records.c_str());
    auto ours = [&](const char* how) { return Side{"ours", {table_bin, "scan", dir.string(), how}, {}, true}; };
    const Side scan = ours("exclusive");
    Pair p = pair("natural scan", scan,
                  {"C floor (1 MiB reads, eight digits at a time)", {(bin / "floor_scan").string(), "eight", table}, {},
                   true},
                  rounds, natural, dir);
    goal("natural scan", size, p.figure(), "the floor reading eight digits at a time", 1.3);
    pair("natural scan", scan,
         {"C floor (1 MiB reads, a digit at a time)", {(bin / "floor_scan").string(), "digits", table}, {}, true},
         rounds, natural, dir);
    p = pair("shared natural scan", ours("shared"), {"the exclusive scan", scan.command, {}, true}, rounds, natural,
             dir);
    goal("shared natural scan", size, p.figure(), "the exclusive natural scan", 1.5);
    p = pair("scan after a jump", ours("jump"), {"the scan from the top", scan.command, {}, true, natural}, rounds,
             jump_figures(natural, n), dir);
    goal("scan after a jump", size, p.figure(), "the scan from the top", 1.1);
    goal("scan after a jump, peak memory", size, p.my_peak / p.their_peak, "the scan from the top's", 1.1);
    if (peers) {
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
    }
    const Side ordered = ours("order");
    pair("index-order scan", ordered,
         {"C floor (memory map)", {(bin / "floor_order").string(), "map", table, order}, {}, false}, rounds, indexed,
         dir);
    Run open = run({table_bin, "open", dir.string()}, dir / "OUTPUT");
    double small, large, deep;
    std::istringstream(open.figures) >> small >> large >> deep;
    std::printf("| table open + close | 10 records %.1f us, %s records %.1f us, 10 records 4 folders down %.1f us "
                "| | %.2f (size), %.2f (depth) |\n",
                small, records.c_str(), large, deep, large / small, deep / small);
    fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: bench_run BINDIR [RECORDS...]\n";
        return 2;
    }
    fs::path bin = fs::absolute(argv[1]);
    std::vector<std::string> sizes(argv + 2, argv + argc);
    if (sizes.empty()) sizes = {"10000", "100000", "1000000"};
    fs::path dir = g_dir = fs::temp_directory_path() / ("bench_run_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The peers are slow: they run at 1,000,000 records only.
    for (const auto& records : sizes) one_size(bin, dir / records, records, records == "1000000");

    std::string table_bin = (bin / "bench_table").string();
    run({table_bin, "make", dir.string(), "10"}, dir / "OUTPUT");
    std::printf("\n");
    open_calls(bin, dir);
    std::printf("\n| Benchmark | This system | Peer | Ratio [quartiles] |\n|---|---|---|---|\n");
    for (const char* kind : {"random", "towns", "names"}) {
        // Both print the hash of the same sorted keys; the expected figures
        // are the floor's, checked against ours.
        Run floor = run({(bin / "floor_sort").string(), kind}, dir / "OUTPUT");
        std::string hash = floor.figures.substr(floor.figures.find(' ') + 1);
        pair(std::string("index build, ") + kind + " keys", {"ours", {table_bin, "sort", kind}, {}, true},
             {"C qsort of fixed-width items", {(bin / "floor_sort").string(), kind}, {}, true}, 5, hash, dir);
    }
    fs::remove_all(dir);
    std::printf("bench_run: %d of %d goals met\n", goals_met, goals);
    if (failed) std::printf("bench_run: figures disagree\n");
    return failed ? 1 : 0;
}
