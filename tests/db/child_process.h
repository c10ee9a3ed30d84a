// A test's body run in another process, for the tests of what two
// processes see of one file.
#pragma once
#include <poll.h>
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

    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

// A one-way signal between two processes, made before the fork: one side
// sends, the other waits for it, never longer than a bound, so that a
// process that died or went wrong cannot hang the test.
class Signal {
public:
    Signal() {
        if (::pipe(fd_) != 0) fd_[0] = fd_[1] = -1;
    }
    ~Signal() {
        for (int fd : fd_)
            if (fd >= 0) ::close(fd);
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    bool send() const {
        char byte = 1;
        return ::write(fd_[1], &byte, 1) == 1;
    }
    // True when a signal came within `ms` milliseconds (10 s by default).
    bool wait(int ms = 10000) const {
        pollfd p{fd_[0], POLLIN, 0};
        char byte = 0;
        return ::poll(&p, 1, ms) == 1 && ::read(fd_[0], &byte, 1) == 1;
    }

private:
    int fd_[2];
};

}  // namespace gesterr::test
