// Table benchmarks, plain timers: the cost of opening a table of 10 and of
// 1,000,000 records, and a scan of 1,000,000 records summing a numeric field,
// beside Debian's python3-dbfread doing the same scan of the same file.
//
//   bench_scan [FOLDER]   (default: a new folder under /tmp)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/db/workarea.h"
#include "platform/dos/dos.h"
#include "platform/rt/error.h"

namespace {

using namespace gesterr;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// A table of n records: NOM C(20), VILLE C(25), SOMME N(12,2), NE D.
double make_table(const std::string& dos_name, int n, double* sum) {
    // Fields are reached by position from here on, in this file: make_table writes 1 to 3 and scan
    // reads 3, so SOMME must stay third. NE is left unfilled.
    DBCREATE(dos_name, Value::array({Value::array({"NOM", "C", 20, 0}), Value::array({"VILLE", "C", 25, 0}),
                                     Value::array({"SOMME", "N", 12, 2}), Value::array({"NE", "D", 8, 0})}));
    __DBUSE(true, {}, dos_name, {}, false, false);
    *sum = 0;
    // The clock starts once the table exists and is open, and is read after the close, so the
    // figure covers the appends and whatever the close still has to write.
    auto t = Clock::now();
    for (int i = 1; i <= n; ++i) {
        DBAPPEND();
        FIELDPUT(1, "Nom " + std::to_string(i));
        FIELDPUT(2, "Ville");
        // Runs from 0.00 to 999.99 and starts again at each multiple of 100,000, so it fits
        // N(12,2) with no digit lost: record 12,345 gets 123.45, record 100,000 gets 0.00. One
        // million records add up to 499,995,000.00.
        double v = (i % 100000) / 100.0;
        FIELDPUT(3, v);
        *sum += v;
    }
    DBCLOSEAREA();
    return seconds_since(t);
}

// Returns the mean seconds of one open and close together; main multiplies by 1e6 to print
// microseconds. A total of 0.05 s over the 2000 rounds gives 25 us.
double open_cost(const std::string& dos_name) {
    constexpr int kOpens = 2000;
    auto t = Clock::now();
    for (int i = 0; i < kOpens; ++i) {
        __DBUSE(true, {}, dos_name, {}, false, true);
        DBCLOSEAREA();
    }
    return seconds_since(t) / kOpens;
}

// Times three passes over one open table and keeps the fastest, which leaves out the open and the
// close. The sum handed back is that of the last pass alone, since s restarts at 0 each time.
double scan(const std::string& dos_name, double* sum) {
    __DBUSE(true, {}, dos_name, {}, false, true);
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        auto t = Clock::now();
        double s = 0;
        for (DBGOTOP(); !EOF(); DBSKIP()) s += FIELDGET(3).num();
        best = std::min(best, seconds_since(t));
        *sum = s;
    }
    DBCLOSEAREA();
    return best;
}

// The same scan in Python; returns its time in seconds (-1 when it failed).
double python_scan(const std::string& host_path, std::string* answer) {
    // Python takes its own time after the imports, so the interpreter's start is not counted. The
    // script uses single quotes inside because the shell's double quotes enclose it.
    std::string command =
        "/usr/bin/python3 -c \"import sys, time, dbfread\n"
        "t = time.perf_counter()\n"
        "s = sum(r['SOMME'] for r in dbfread.DBF(sys.argv[1]))\n"
        "print(round(s, 2), time.perf_counter() - t)\" '" + host_path + "'";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return -1;
    char buf[256] = {};
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    // A missing interpreter or module shows here as a non-zero exit status.
    if (::pclose(p) != 0 || n == 0) return -1;
    std::string out(buf, n);
    // The line is the sum, a blank, then the seconds: "499995000.0 2.5" gives the answer
    // "499995000.0" and returns 2.5.
    auto blank = out.find(' ');
    *answer = out.substr(0, blank);
    return std::stod(out.substr(blank + 1));
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("bench_scan_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    try {
        double small_sum, big_sum;
        std::string small = dos::dos_path((dir / "PETITE").string());
        std::string big = dos::dos_path((dir / "GRANDE").string());
        make_table(small, 10, &small_sum);
        double append = make_table(big, 1000000, &big_sum);
        std::printf("append 1,000,000 records (3 FIELDPUT each): %.2f s\n", append);
        std::printf("open + close, 10 records:        %.1f us\n", open_cost(small) * 1e6);
        std::printf("open + close, 1,000,000 records: %.1f us\n", open_cost(big) * 1e6);
        double sum = 0;
        double ours = scan(big, &sum);
        std::printf("scan 1,000,000 records, sum of SOMME: %.3f s (sum %.2f, expected %.2f)\n", ours, sum, big_sum);
        std::string theirs_sum;
        double theirs = python_scan((dir / "GRANDE.DBF").string(), &theirs_sum);
        if (theirs < 0) {
            std::printf("python3-dbfread: not available\n");
        } else {
            std::printf("python3-dbfread same scan: %.3f s (sum %s); ours is %.0f times faster\n", theirs,
                        theirs_sum.c_str(), theirs / ours);
        }
    } catch (const UnhandledError& e) {
        std::cerr << "bench_scan: " << e.message << "\n";
        return 1;
    }
    // Only a folder chosen here is removed; one named on the command line stays, with its tables.
    if (argc <= 1) fs::remove_all(dir);
    return 0;
}
