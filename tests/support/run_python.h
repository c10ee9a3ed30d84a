// Debian's Python DBF modules run on a file through tests/db/dbf_python.py,
// for the tests that check our files against another reader and writer.
#pragma once
#include <cstdio>
#include <string>

namespace gesterr::test {

// Runs the helper script in `mode` ("read" or "write") on `path`; returns its
// standard output and error, and its exit status in *status.
inline std::string run_python(const std::string& mode, const std::string& path, int* status) {
    std::string command = "/usr/bin/python3 " GESTERR_SOURCE_DIR "/tests/db/dbf_python.py " + mode + " '" + path +
                          "' 2>&1";
    std::string out;
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return "popen failed";
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    *status = ::pclose(p);
    return out;
}

}  // namespace gesterr::test
