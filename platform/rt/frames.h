// The call stack that PROCNAME and PROCLINE read. A routine opens a Frame for
// its activation and moves the frame's line to each statement it runs, so the
// line of a frame is the line of the call or operation in progress there.
#pragma once
#include <string>

namespace gesterr {

class Frame {
public:
    explicit Frame(std::string name, int line = 0);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Marks the statement about to run: `frame.at(__LINE__)`, or `frame.here()`.
    void at(int line);
    // (The builtin, unlike std::source_location, is there on every compiler
    // that builds this program, clang 14 with the GNU library included.)
    void here(int line = __builtin_LINE()) { at(line); }

private:
    std::size_t depth_;
};

// Name of the routine `depth` levels up (0: the current one); "" past the
// outermost. PROCLINE gives that routine's current line, 0 past the outermost.
std::string PROCNAME(int depth = 0);
int PROCLINE(int depth = 0);

}  // namespace gesterr
