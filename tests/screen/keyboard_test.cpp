// The type-ahead buffer's bound, LASTKEY, the SETKEY table and the
// shift-state byte that typed keys keep.
#include <gtest/gtest.h>

#include "platform/pc/facts.h"
#include "platform/pc/machine.h"
#include "platform/pc/memory.h"
#include "platform/rt/settings.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/scripted.h"

namespace gesterr {
namespace {

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        reset_settings();
        screen::reset_keyboard();
    }
    void TearDown() override {
        reset_settings();
        screen::reset_keyboard();
    }
};

TEST_F(Keyboard, TypeAheadKeepsAtMostTheSettingsCount) {
    struct Case {
        int typeahead;
        std::vector<int> kept;
    };
    const Case cases[] = {{2, {'a', 'b'}}, {0, {'a'}}, {50, {'a', 'b', 'c'}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeahead);
        screen::reset_keyboard();
        SET(_SET_TYPEAHEAD, c.typeahead);
        for (int key : {'a', 'b', 'c'}) KEYBOARD_PUSH(key);
        std::vector<int> got;
        while (int key = INKEY()) got.push_back(key);
        EXPECT_EQ(got, c.kept);
        EXPECT_EQ(LASTKEY(), c.kept.back());
    }
}

TEST_F(Keyboard, SetkeyBindsBlocksAndReturnsTheFormerOne) {
    Value first = Value::block([](std::span<Value>) { return Value(1); });
    Value second = Value::block([](std::span<Value>) { return Value(2); });
    EXPECT_TRUE(SETKEY(K_F1, first).is_nil());
    EXPECT_EQ(SETKEY(K_F1).block_ref(), first.block_ref());
    EXPECT_EQ(SETKEY(K_F1, second).block_ref(), first.block_ref());
    EXPECT_TRUE(SETKEY(K_F2).is_nil());  // other keys stay unbound
    // Anything but a block unbinds.
    EXPECT_EQ(SETKEY(K_F1, Value(5)).block_ref(), second.block_ref());
    EXPECT_TRUE(SETKEY(K_F1).is_nil());
}

// Each Insert that the front end hands over flips the Insert toggle as it
// comes in, before INKEY returns it, whatever the way of waiting; the other
// toggles keep the machine's start-up state, and a key that the program
// pushes flips nothing.
TEST_F(Keyboard, TypedInsertFlipsTheInsertToggle) {
    using namespace pc::shift;
    constexpr std::uint8_t locks = kCapsLock | kNumLock | kScrollLock;
    pc::boot_from_text("[services]\nint16.shift = 70h", "case");
    auto shift_state = [] { return pc::peek(pc::kBiosDataSegment, pc::bda::kShiftState); };
    auto previous = screen::install(screen::open_scripted(screen::parse_key_script("{INS}a{INS}{INS}"), ""));
    EXPECT_EQ(INKEY(0), K_INS);  // a wait without limit
    EXPECT_EQ(shift_state(), kInsert | locks);
    EXPECT_EQ(INKEY(), 'a');  // a poll
    EXPECT_EQ(shift_state(), kInsert | locks);
    EXPECT_EQ(INKEY(0.5), K_INS);  // a timed wait
    EXPECT_EQ(shift_state(), locks);
    EXPECT_EQ(INKEY(), K_INS);
    EXPECT_EQ(shift_state(), kInsert | locks);
    KEYBOARD_PUSH(K_INS);
    EXPECT_EQ(INKEY(), K_INS);
    EXPECT_EQ(shift_state(), kInsert | locks) << "a pushed key was not typed";
    screen::install(std::move(previous));
    pc::boot_from_text("", "");
}

}  // namespace
}  // namespace gesterr
