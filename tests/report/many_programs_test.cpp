// Programs that fail at the same moment in one installation write their
// reports to the one log: twenty demonstration programs quit together in a
// copy of its folder, and the log holds twenty whole reports, one after
// another, each notice saying that its report was created. A log that
// another program keeps locked is never written to, and the notice says so.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/slurp.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace gesterr::test {
namespace {

namespace fs = std::filesystem;

const std::string kHeader = [] {
    std::string stars;
    for (int i = 0; i < 39; ++i) stars += "* ";
    return stars;
}();
const std::string kTrailer = std::string(61, '*') + " Fin du rapport *";

class ManyPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(GESTERR_BINARY_DIR) / "demo", dir_ / "d", fs::copy_options::recursive);
        fs::remove(dir_ / "d" / "ERREUR.LOG");
    }

    // Makes the demonstration's process on its quit path, its screens in
    // screens/N, stopped just before it starts the program: go() lets it
    // run, so that the programs start at one moment.
    pid_t ready(int n) {
        fs::create_directories(screens(n));
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("MORVANE_", 0) != 0) env.emplace_back(*e);
        env.push_back("MORVANE_KEYS=Q{WAIT}{ENTER}");
        env.push_back("MORVANE_SCREENS=" + screens(n).string());
        std::vector<char*> envp;
        for (auto& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string folder = (dir_ / "d").string(), program = folder + "/demo";
        char* argv[] = {program.data(), nullptr};
        pid_t pid = ::fork();
        if (pid == 0) {
            int null = ::open("/dev/null", O_RDWR);
            for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
            if (::chdir(folder.c_str()) == 0) {
                ::raise(SIGSTOP);
                ::execve(program.c_str(), argv, envp.data());
            }
            ::_exit(127);
        }
        int status = 0;
        if (pid > 0 && (::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status))) pid = -1;
        return pid;
    }
    static void go(pid_t pid) {
        if (pid > 0) ::kill(pid, SIGCONT);
    }

    static int exit_code(pid_t pid) {
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The last screen that run n dumped: its closing notice.
    std::string last_screen(int n) const {
        std::string last;
        for (const auto& entry : fs::directory_iterator(screens(n)))
            if (entry.path().extension() == ".txt" && entry.path().string() > last) last = entry.path().string();
        return last.empty() ? "" : slurp(last);
    }

    // The log's lines, without their CR LF.
    std::vector<std::string> log_lines() const {
        std::string log = slurp((dir_ / "d" / "ERREUR.LOG").string());
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < log.size();) {
            std::size_t end = log.find("\r\n", at);
            if (end == std::string::npos) end = log.size();
            lines.push_back(log.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }

    fs::path screens(int n) const { return dir_ / "screens" / std::to_string(n); }

    TempFolder dir_{"reports_"};
};

TEST_F(ManyPrograms, ReportsOfProgramsFailingTogetherFollowEachOtherWhole) {
    constexpr int kPrograms = 20;
    std::vector<pid_t> runs;
    for (int n = 0; n < kPrograms; ++n) runs.push_back(ready(n));
    for (pid_t pid : runs) go(pid);
    for (int n = 0; n < kPrograms; ++n) {
        EXPECT_EQ(exit_code(runs[n]), 1) << "program " << n;
        EXPECT_NE(last_screen(n).find("a été créé..."), std::string::npos) << "program " << n;
    }
    // Each report runs from its header to its trailer, none inside another.
    int whole = 0;
    bool inside = false;
    for (const std::string& line : log_lines()) {
        if (line == kHeader && !inside) {
            inside = true;
        } else if (line == kTrailer) {
            EXPECT_TRUE(inside) << "a trailer without its header";
            whole += inside ? 1 : 0;
            inside = false;
        }
    }
    EXPECT_FALSE(inside) << "a report cut short";
    EXPECT_EQ(whole, kPrograms);
}

TEST_F(ManyPrograms, ALogThatStaysLockedIsLeftAloneAndTheNoticeSaysWhy) {
    const fs::path log = dir_ / "d" / "ERREUR.LOG";
    {
        int fd = ::open(log.c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "old\r\n", 5), 5);
        ::close(fd);
    }
    // Another program writing its report: it holds the log's lock, on every
    // byte a log may hold, throughout.
    int holder = ::open(log.c_str(), O_RDWR);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_len = 0xFFFFFFFFLL;
    ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &whole), 0);
    pid_t run = ready(0);
    go(run);
    EXPECT_EQ(exit_code(run), 1);
    ::close(holder);
    EXPECT_EQ(slurp(log.string()), "old\r\n");
    std::string notice = last_screen(0);
    EXPECT_NE(notice.find("n'a pas pu être créé suite à une erreur DOS :"), std::string::npos) << notice;
    EXPECT_NE(notice.find("'Violation des règles de verrouillage'"), std::string::npos) << notice;
}

}  // namespace
}  // namespace gesterr::test
