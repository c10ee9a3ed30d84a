// The type-ahead buffer's bound, LASTKEY and the SETKEY table.
#include <gtest/gtest.h>

#include "platform/rt/settings.h"
#include "platform/screen/keyboard.h"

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

}  // namespace
}  // namespace gesterr
