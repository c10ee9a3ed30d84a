// One whole process of a benchmark, timed from fork to exit, with its peak
// memory, and the median of a benchmark's figures.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace gesterr::bench {

// What to start and how.
struct Launch {
    std::vector<std::string> argv;      // argv[0] is looked for in PATH when it holds no '/'
    std::vector<std::string> settings;  // "NAME=value", added to this process's environment less its MORVANE_ settings
    std::filesystem::path folder;       // where it starts; this process's folder when empty
    std::filesystem::path out = "/dev/null";  // its standard output
    bool quiet = false;                       // its standard error on the null device too
};

struct Process {
    int exit_code = -1;  // -1 when it could not start, or a signal ended it
    double seconds = 0;  // wall time
    long peak_kb = 0;    // largest resident set
};

// Runs the program to its end, standard input from the null device.
inline Process run_process(const Launch& launch) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "MORVANE_", 8) != 0) env.emplace_back(*e);
    env.insert(env.end(), launch.settings.begin(), launch.settings.end());
    std::vector<char*> envp, args;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    for (const auto& a : launch.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    Process p;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        const int out = ::open(launch.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (null < 0 || out < 0 || ::dup2(null, 0) < 0 || ::dup2(out, 1) < 0 ||
            (launch.quiet && ::dup2(null, 2) < 0) || (!launch.folder.empty() && ::chdir(launch.folder.c_str()) != 0))
            ::_exit(126);
        ::close(null);
        ::close(out);
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0) return p;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return p;
    p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    p.peak_kb = usage.ru_maxrss;
    if (WIFEXITED(status)) p.exit_code = WEXITSTATUS(status);
    return p;
}

// Seconds of the steady clock since `t`.
inline double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The middle value, the mean of the two middle ones for an even count.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace gesterr::bench
