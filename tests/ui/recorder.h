// The seam the screen tests watch through: a front end that hands out a key
// script and, at every wait, keeps a copy of video memory with the colour and
// cursor then in force, so a test can look at a modal box while it waits.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/settings.h"
#include "platform/screen/frontend.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "platform/startup.h"

namespace gesterr::test {

struct Snapshot {
    std::string cells;  // SAVESCREEN(0, 0, 24, 79)
    std::string colour;
    int cursor = 0;
    std::optional<double> limit;  // the wait's time limit, empty for none

    std::uint8_t ch(int row, int col) const { return cells[2 * (row * 80 + col)]; }
    std::uint8_t attr(int row, int col) const { return cells[2 * (row * 80 + col) + 1]; }
};

class Recorder : public screen::FrontEnd {
public:
    std::deque<int> keys;
    std::vector<Snapshot> waits;
    std::vector<std::pair<double, double>> tones;

    void present() override {}
    std::optional<screen::KeyEvent> wait_key(std::optional<double> seconds) override {
        waits.push_back({SAVESCREEN(0, 0, 24, 79), SETCOLOR(), SETCURSOR(), seconds});
        if (keys.empty()) {
            if (!seconds) throw screen::ScriptExhausted{};
            return std::nullopt;
        }
        int key = keys.front();
        keys.pop_front();
        return screen::KeyEvent{key, false};
    }
    void tone(double hz, double ticks) override { tones.emplace_back(hz, ticks); }
};

// A fresh screen covered with a pattern of characters and attributes, so that
// a cell left alone, or put back, is told from one drawn over; the recorder
// installed as the front end; a colour and a cursor shape that the kit must
// put back.
class ScreenTest : public ::testing::Test {
protected:
    static constexpr const char* kColour = "GR/B,W/N";
    static constexpr int kCursor = 3;

    void SetUp() override {
        reset_for_test();
        paint();
        SETCOLOR(kColour);
        SETCURSOR(kCursor);
        auto recorder = std::make_unique<Recorder>();
        rec = recorder.get();
        previous_ = screen::install(std::move(recorder));
    }
    void TearDown() override { screen::install(std::move(previous_)); }

    static void paint() {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) screen::put(r, c, pattern_char(r, c), pattern_attr(r, c));
    }
    static std::uint8_t pattern_char(int r, int c) { return static_cast<std::uint8_t>('0' + (r * 7 + c) % 64); }
    static std::uint8_t pattern_attr(int r, int c) { return static_cast<std::uint8_t>(0x01 + (r * 3 + c) % 0x7E); }
    static bool untouched(int r, int c) {
        return screen::char_at(r, c) == pattern_char(r, c) && screen::attr_at(r, c) == pattern_attr(r, c);
    }
    void expect_all_restored() const {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) ASSERT_TRUE(untouched(r, c)) << "cell " << r << ", " << c;
        EXPECT_EQ(SETCOLOR(), kColour);
        EXPECT_EQ(SETCURSOR(), kCursor);
    }

    Recorder* rec = nullptr;

private:
    std::unique_ptr<screen::FrontEnd> previous_;
};

}  // namespace gesterr::test
