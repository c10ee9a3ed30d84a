// End to end: the scripted demonstration from start to exit (the error
// dialog, "Q", the report, the closing notice, Enter) beside the floor of the
// same file work, a minimal C program (demo_floor.c) that opens the same
// tables and indexes, reads their headers and writes a report of the same
// size line by line. Both run in turn in one copy of the demonstration's
// folder; the figures are the median wall time and the largest peak memory
// of each. Every run is checked: the demonstration ends with exit code 1 and
// a report of the same size each time (only the time of day in it changes),
// and the floor's report has that size.
//
//   bench_demo [RUNS]   (default 41)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
    double seconds = 0;
    long peak_kb = 0;  // largest resident set of the process
    int exit_code = -1;
};

// Runs the program in `folder` with standard input, output and error on the
// null device, the key script in the environment when one is given.
Run run(const fs::path& folder, const std::vector<std::string>& argv, const char* keys) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Run r;
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0 ||
            ::chdir(folder.c_str()) != 0 || (keys && ::setenv("MORVANE_KEYS", keys, 1) != 0))
            ::_exit(126);
        ::unsetenv("MORVANE_SCREENS");
        ::unsetenv("MORVANE_MACHINE");
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    if (pid < 0) return r;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return r;
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.peak_kb = usage.ru_maxrss;
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    return r;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    std::vector<double> seconds;
    long peak_kb = 0;
    void add(const Run& r) {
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
    const Run first = run(folder, demo, keys);
    const std::string expected = read_file(report);
    const long lines = static_cast<long>(std::count(expected.begin(), expected.end(), '\n'));
    const std::vector<std::string> floor = {DEMO_FLOOR, std::to_string(lines),
                                            std::to_string(expected.size())};
    bool agree = first.exit_code == 1;
    if (!agree) std::printf("the demonstration ended with exit code %d, not 1\n", first.exit_code);

    // One run of either side: it must end with `code` and write a report of
    // the demonstration's size.
    auto timed = [&](int i, const char* who, const std::vector<std::string>& command, const char* script,
                     int code) {
        fs::remove(report);
        const Run r = run(folder, command, script);
        if (r.exit_code != code || read_file(report).size() != expected.size()) {
            std::printf("run %d: the %s ended with exit code %d and a report of %zu bytes\n", i + 1, who, r.exit_code,
                        read_file(report).size());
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

    const double ratio = median(ours.seconds) / median(theirs.seconds);
    std::printf("end to end, %d runs each: dialog, Q, report of %zu bytes in %ld lines, notice, Enter\n", runs,
                expected.size(), lines);
    std::printf("  demonstration  median %.2f ms, peak memory %.1f MB\n", median(ours.seconds) * 1e3,
                ours.peak_kb / 1024.0);
    std::printf("  C floor        median %.2f ms, peak memory %.1f MB\n", median(theirs.seconds) * 1e3,
                theirs.peak_kb / 1024.0);
    std::printf("  %.1f times the floor (target at most 3), peak memory %.1f MB (target under 16 MB)\n", ratio,
                ours.peak_kb / 1024.0);
    return 0;
}
