// Only platform/host/ includes the host's headers and reads the time of
// day: every other source of the system and the platform reaches the host
// through it. The curses headers of the terminal front end are its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders of the system and the platform; tests, benchmarks and tools
// are free to reach the host as they like.
const std::vector<std::string> kFolders = {"handler", "report", "probes", "ui", "platform", "demo", "examples"};

// Files of those folders that may include the host's headers. None but the
// host room itself.
bool exempt(const fs::path& relative) { return relative.string().starts_with("platform/host/"); }

const std::regex kHostHeader(
    R"(^\s*#\s*include\s*<(fcntl\.h|unistd\.h|sys/[^>]+|dirent\.h|signal\.h|csignal|termios\.h|poll\.h|time\.h|ctime)>)");
const std::regex kTimeOfDay(
    R"(\bstd::time\s*\(|\btime\s*\(\s*(nullptr|NULL|0)\s*\)|system_clock|\blocaltime(_r)?\s*\(|\bgmtime(_r)?\s*\(|\bclock_gettime\s*\(|\bgettimeofday\s*\()");

struct Finding {
    std::string file;
    int line;
    std::string text;
};

std::vector<Finding> scan(const std::regex& pattern) {
    const fs::path root = GESTERR_SOURCE_DIR;
    std::vector<Finding> found;
    for (const std::string& folder : kFolders) {
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const fs::path& path = entry.path();
            if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
            const fs::path relative = fs::relative(path, root);
            if (exempt(relative)) continue;
            std::ifstream in(path);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number)
                if (std::regex_search(line, pattern)) found.push_back({relative.string(), number, line});
        }
    }
    return found;
}

std::string listed(const std::vector<Finding>& found) {
    std::string out;
    for (const Finding& f : found) out += "  " + f.file + ":" + std::to_string(f.line) + ": " + f.text + "\n";
    return out;
}

TEST(HostRoom, NoOtherSourceIncludesAHostHeader) {
    const std::vector<Finding> found = scan(kHostHeader);
    EXPECT_TRUE(found.empty()) << "host headers outside platform/host/:\n" << listed(found);
}

TEST(HostRoom, NoOtherSourceReadsTheTimeOfDay) {
    const std::vector<Finding> found = scan(kTimeOfDay);
    EXPECT_TRUE(found.empty()) << "the clock read outside platform/host/:\n" << listed(found);
}

// The scan itself sees a host header where one stands.
TEST(HostRoom, TheScanFindsAHostHeader) {
    for (const char* line : {"#include <unistd.h>", "  #  include <sys/stat.h>", "#include <csignal>", "#include <ctime>"})
        EXPECT_TRUE(std::regex_search(std::string(line), kHostHeader)) << line;
    for (const char* line : {"#include <cstdio>", "#include \"platform/host/files.h\"", "// <unistd.h>"})
        EXPECT_FALSE(std::regex_search(std::string(line), kHostHeader)) << line;
}

}  // namespace
