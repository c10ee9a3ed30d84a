// The seam the handler tests watch through: a front end that hands out keys
// to the waits without time limit, one each, as a patient person would (a
// timed wait sees no key), and notes at each of them the screen rows and the
// call stack, so a test sees the dialog while it waits and who raised.
#pragma once
#include <deque>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/frames.h"
#include "platform/screen/frontend.h"
#include "platform/screen/screen.h"

namespace gesterr::test {

struct Wait {
    std::vector<std::string> rows;                     // code page 437, one per screen row
    std::vector<std::pair<std::string, int>> stack;  // PROCNAME, PROCLINE from depth 0
};

class Waits : public screen::FrontEnd {
public:
    explicit Waits(std::deque<screen::KeyEvent> keys) : keys(std::move(keys)) {}

    std::deque<screen::KeyEvent> keys;
    std::vector<Wait> seen;         // the waits without time limit
    std::function<void()> on_wait;  // runs at each such wait, before its key

    void present() override {}
    std::optional<screen::KeyEvent> wait_key(std::optional<double> seconds) override {
        if (seconds) return std::nullopt;
        Wait w;
        for (int r = 0; r < screen::rows(); ++r) w.rows.push_back(screen::row_text(r));
        for (int d = 0; !PROCNAME(d).empty(); ++d) w.stack.emplace_back(PROCNAME(d), PROCLINE(d));
        seen.push_back(std::move(w));
        if (on_wait) on_wait();
        if (keys.empty()) throw screen::ScriptExhausted{};
        auto key = keys.front();
        keys.pop_front();
        return key;
    }
    void tone(double, double) override {}
};

// The line of a source file of the tree (path from its top) that first
// holds `text`, 0 when none: where a routine's frame should stand.
inline int source_line(const std::string& file, const std::string& text) {
    std::ifstream in(std::string(GESTERR_SOURCE_DIR) + "/" + file);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        if (line.find(text) != std::string::npos) return n;
    return 0;
}

// The text that a row shows from column `col` on, `n` characters.
inline std::string shown(const Wait& w, int row, int col, std::size_t n) {
    return w.rows.at(row).substr(col, n);
}

}  // namespace gesterr::test
