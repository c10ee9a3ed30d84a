// Many processes on one shared table, the long form of the stress test
// (tests/db/stress_table.h): N processes at once, N = 1, 2, 4 and 8, do the
// mix of appends with memos, increments under record locks, memos written
// again, INDEX ON once a second and opens, for a fixed time each; the
// operations per second are printed per N and per kind. Then the same checks
// as the test: the program fails (exit code 1) when a record, an increment,
// an index entry or a memo was lost or crossed.
//
//   bench_shared [--seconds S]   S seconds for each N (default 5)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/db/stress_table.h"
#include "tests/support/temp_folder.h"

namespace {

using gesterr::test::stress::Tally;

void print(int workers, double seconds, const Tally& t) {
    auto rate = [seconds](long n) { return static_cast<double>(n) / seconds; };
    std::printf("shared table, %d process%s: %.0f operations/s (appends %.0f/s, increments %.0f/s, memos %.0f/s, "
                "rebuilds %ld, opens %.0f/s; %ld retries)\n",
                workers, workers == 1 ? "" : "es", rate(t.operations()), rate(t.appends), rate(t.increments),
                rate(t.memos), t.rebuilds, rate(t.opens), t.retries);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    namespace stress = gesterr::test::stress;
    double seconds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc && std::atof(argv[i + 1]) > 0) {
            seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_shared [--seconds S]\n");
            return 2;
        }
    }
    bool whole = true;
    for (int workers : {1, 2, 4, 8}) {
        gesterr::test::TempFolder folder("bench_shared_");
        stress::StressTable table(folder.path().string());
        std::vector<std::string> failures;
        {
            stress::ErrorLog log;
            table.create(4);
            for (const auto& e : log.errors) failures.push_back("making the table: " + stress::ErrorLog::describe(*e));
        }
        Tally t;
        if (failures.empty()) {
            t = stress::run_mix(table, {.workers = workers, .seconds = seconds}, static_cast<int>(seconds) + 60);
            print(workers, seconds, t);
            failures = t.problems;
            auto checked = stress::check(table, 4 + t.appends, t.increments, t.uncertain);
            failures.insert(failures.end(), checked.begin(), checked.end());
        }
        for (const auto& f : failures) std::fprintf(stderr, "bench_shared: %d processes: %s\n", workers, f.c_str());
        whole = whole && failures.empty();
    }
    std::printf(whole ? "shared table: nothing lost or crossed\n" : "shared table: records, increments, index entries or memos lost or crossed\n");
    return whole ? 0 : 1;
}
