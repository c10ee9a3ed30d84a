// End to end: the scripted demonstration from start to exit (the error
// dialog, "Q", the report, the closing notice, Enter) beside the floor of the
// same file work, a minimal C program (demo_floor.c) that opens the same
// tables and indexes, reads their headers and writes a report of the same
// size line by line. Both run in turn in one copy of the demonstration's
// folder; the figures are the median wall time and the largest peak memory
// of each. Every run is checked: the demonstration ends with exit code 1, its
// first report holds the language line and ends with the trailer, and every
// later report has that one's size (only the time of day in it changes), the
// floor's too.
//
//   bench_demo [RUNS]   (default 41)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/process.h"
#include "tests/support/slurp.h"

namespace {

namespace fs = std::filesystem;
using gesterr::bench::median;
using gesterr::bench::Process;
using gesterr::test::slurp;

// Runs the program in `folder` with standard output and error on the null
// device, the key script in the environment when one is given.
Process run(const fs::path& folder, const std::vector<std::string>& argv, const char* keys) {
    std::vector<std::string> settings;
    if (keys) settings.push_back(std::string("MORVANE_KEYS=") + keys);
    return gesterr::bench::run_process({argv, settings, folder, "/dev/null", true});
}

// A whole report: its language line, and its trailer as the last line.
bool whole(const std::string& report) {
    const std::string trailer = " Fin du rapport *\r\n";
    return report.find("\r\nLangage : ") != std::string::npos && report.size() >= trailer.size() &&
           report.compare(report.size() - trailer.size(), trailer.size(), trailer) == 0;
}

struct Figures {
    std::vector<double> seconds;
    long peak_kb = 0;
    void add(const Process& r) {
        seconds.push_back(r.seconds);
        peak_kb = std::max(peak_kb, r.peak_kb);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
    const fs::path folder = fs::temp_directory_path() / ("bench_demo_" + std::to_string(::getpid()));
    fs::copy(fs::path(DEMO_PROGRAM).parent_path(), folder, fs::copy_options::recursive);
    const fs::path report = folder / "ERREUR.LOG";
    const char* keys = "Q{WAIT}{ENTER}";
    const std::vector<std::string> demo = {(folder / "demo").string()};

    // A first run gives the size of report that every later run must write.
    fs::remove(report);
    const Process first = run(folder, demo, keys);
    const std::string expected = slurp(report);
    const long lines = static_cast<long>(std::count(expected.begin(), expected.end(), '\n'));
    const std::vector<std::string> floor = {DEMO_FLOOR, std::to_string(lines),
                                            std::to_string(expected.size())};
    bool agree = first.exit_code == 1 && whole(expected);
    if (!agree)
        std::printf("the demonstration ended with exit code %d and a report of %zu bytes%s\n", first.exit_code,
                    expected.size(), whole(expected) ? "" : " without its language line or trailer");

    // One run of either side: it must end with `code` and write a report of
    // the demonstration's size.
    auto timed = [&](int i, const char* who, const std::vector<std::string>& command, const char* script,
                     int code) {
        fs::remove(report);
        const Process r = run(folder, command, script);
        const std::size_t size = slurp(report).size();
        if (r.exit_code != code || size != expected.size()) {
            std::printf("run %d: the %s ended with exit code %d and a report of %zu bytes\n", i + 1, who, r.exit_code,
                        size);
            agree = false;
        }
        return r;
    };
    Figures ours, theirs;
    for (int i = 0; i < runs && agree; ++i) {
        ours.add(timed(i, "demonstration", demo, keys, 1));
        theirs.add(timed(i, "floor", floor, nullptr, 0));
    }
    fs::remove_all(folder);
    if (!agree) return 1;

    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.seconds.size(); ++i) ratios.push_back(ours.seconds[i] / theirs.seconds[i]);
    std::sort(ratios.begin(), ratios.end());
    const double ratio = std::round(median(ratios) * 100) / 100;  // judged as printed
    std::printf("end to end, %d runs each: dialog, Q, report of %zu bytes in %ld lines, notice, Enter\n", runs,
                expected.size(), lines);
    std::printf("  demonstration  median %.2f ms, peak memory %.1f MB\n", median(ours.seconds) * 1e3,
                ours.peak_kb / 1024.0);
    std::printf("  C floor        median %.2f ms, peak memory %.1f MB\n", median(theirs.seconds) * 1e3,
                theirs.peak_kb / 1024.0);
    std::printf("  median of the rounds' ratios %.2f [quartiles %.2f, %.2f], peak memory %.1f MB (target under 16 MB)\n",
                ratio, ratios[ratios.size() / 4], ratios[ratios.size() * 3 / 4], ours.peak_kb / 1024.0);
    std::printf("goal: demonstration start to exit %d runs: %.2fx its C floor (at most 1.5x): %s\n", runs, ratio,
                ratio <= 1.5 ? "met" : "NOT met");
    return 0;
}
