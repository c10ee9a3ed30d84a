// A test's body run in another process, for the tests of what two
// processes see of one file.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace gesterr::test {

// `body` run in a child process, which exits with the number of its checks
// that failed. A test that ends early takes the child down with it.
class Child {
public:
    explicit Child(const std::function<int()>& body) : pid_(::fork()) {
        if (pid_ == 0) {
            int failed = 100;
            try {
                failed = body();
            } catch (...) {
            }
            std::_Exit(failed);
        }
    }
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The child's count of failed checks once it exits, -1 when it did not
    // exit by itself.
    int failures() {
        int status = 0;
        bool exited = ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status);
        pid_ = -1;
        return exited ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_;
};

}  // namespace gesterr::test
