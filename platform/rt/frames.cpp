#include "platform/rt/frames.h"

#include <vector>

namespace gesterr {
namespace {

struct Activation {
    std::string name;
    int line;
};

std::vector<Activation>& stack() {
    static std::vector<Activation> frames;
    return frames;
}

}  // namespace

Frame::Frame(std::string name, int line) : depth_(stack().size()) {
    stack().push_back({std::move(name), line});
}

// Frames end in reverse order of creation, exceptions included, so the one
// ending is always on top; resizing also drops any left by a non-local exit.
Frame::~Frame() { stack().resize(depth_); }

void Frame::at(int line) { stack()[depth_].line = line; }

std::string PROCNAME(int depth) {
    auto& s = stack();
    if (depth < 0 || static_cast<std::size_t>(depth) >= s.size()) return "";
    return s[s.size() - 1 - depth].name;
}

int PROCLINE(int depth) {
    auto& s = stack();
    if (depth < 0 || static_cast<std::size_t>(depth) >= s.size()) return 0;
    return s[s.size() - 1 - depth].line;
}

}  // namespace gesterr
