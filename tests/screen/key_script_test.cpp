// The key script: its parser, and how the scripted front end hands its keys to
// the three kinds of INKEY wait, and which of them dump the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/rt/config.h"
#include "platform/screen/frontend.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/scripted.h"
#include "tests/support/faulty_files.h"
#include "tests/support/temp_folder.h"

namespace gesterr::screen {
namespace {

constexpr ScriptStep wait{true, 0};
ScriptStep key(int code) { return {false, code}; }

struct ParseCase {
    std::string script;
    std::vector<ScriptStep> steps;
};

TEST(KeyScript, ParsesCharactersNamesCodesAndWaits) {
    const ParseCase cases[] = {
        {"", {}},
        {"aZ1 ", {key('a'), key('Z'), key('1'), key(' ')}},
        {"é╔", {key(0x82), key(0xC9)}},  // UTF-8 in, code page 437 out
        {"{ENTER}{ESC}{TAB}{BS}", {key(13), key(27), key(9), key(8)}},
        {"{LEFT}{RIGHT}{UP}{DOWN}", {key(19), key(4), key(5), key(24)}},
        {"{HOME}{END}{PGUP}{PGDN}{INS}{DEL}",
         {key(1), key(6), key(18), key(3), key(22), key(7)}},
        {"{F1}{F2}{F5}{F10}", {key(28), key(-1), key(-4), key(-9)}},
        {"{#271}{#-40}{#0}", {key(271), key(-40), key(0)}},
        {"Q{WAIT}{ENTER}", {key('Q'), wait, key(13)}},
        {"{{}", {key('{'), key('}')}},
        {"{{ENTER}", {key('{'), key('E'), key('N'), key('T'), key('E'), key('R'), key('}')}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_key_script(c.script), c.steps) << c.script;
}

TEST(KeyScript, RefusesWithPositionAndCause) {
    const std::pair<std::string, std::string> cases[] = {
        {"ab{FOO}", "MORVANE_KEYS: unknown key {FOO} at position 3"},
        {"éé{enter}", "MORVANE_KEYS: unknown key {enter} at position 3"},  // characters, not bytes
        {"{F11}", "MORVANE_KEYS: unknown key {F11} at position 1"},
        {"{}", "MORVANE_KEYS: unknown key {} at position 1"},
        {"ab{ENTER", "MORVANE_KEYS: \"{\" without \"}\" at position 3"},
        {"x{#}", "MORVANE_KEYS: bad key code {#} at position 2"},
        {"{#12a}", "MORVANE_KEYS: bad key code {#12a} at position 1"},
        {"{#99999}", "MORVANE_KEYS: bad key code {#99999} at position 1"},
        {"a€", "MORVANE_KEYS: a character that code page 437 lacks at position 2"},
        {"a\xFF", "MORVANE_KEYS: a character that code page 437 lacks at position 2"},
    };
    for (const auto& [script, message] : cases) {
        try {
            parse_key_script(script);
            ADD_FAILURE() << script << " was accepted";
        } catch (const StartupError& e) {
            EXPECT_EQ(e.message, message);
        }
    }
}

// The script's front end installed for one test, with an empty keyboard and
// a fresh folder for its screen dumps.
class ScriptedWaits : public ::testing::Test {
protected:
    void play(const std::string& script) {
        reset_keyboard();
        screens_.emplace("gesterr-waits-");
        install(open_scripted(parse_key_script(script), screens_->path().string()));
    }
    // The screen dumps written so far.
    int dumps() const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(screens_->path()))
            n += e.path().extension() == ".bin";
        return n;
    }
    void TearDown() override {
        install(nullptr);
        reset_keyboard();
    }
    std::optional<test::TempFolder> screens_;
};

// A dump that the disk cannot take stops the run, and leaves nothing in the
// folder: the screen dumps reach the host through the same seam as every file.
TEST_F(ScriptedWaits, ADumpTheDiskCannotTakeStopsTheRun) {
    play("a");
    test::FaultyFiles faults;
    faults.fail_next(test::FaultyFiles::write_call, 29);
    try {
        INKEY(0);
        ADD_FAILURE() << "the failed dump went unseen";
    } catch (const StartupError& e) {
        EXPECT_EQ(e.message, "MORVANE_SCREENS: cannot write " + screens_->path().string() + "/0001.bin: DOS error 29");
    }
    EXPECT_TRUE(std::filesystem::is_empty(screens_->path()));
}

// What a sequence of INKEY calls returns: P a poll, T a half-second wait, W a
// wait without limit. "used up" when a wait without limit finds no key.
std::vector<std::string> inkeys(const std::string& calls) {
    std::vector<std::string> out;
    for (char call : calls) {
        try {
            int code = call == 'P' ? INKEY() : call == 'T' ? INKEY(0.5) : INKEY(0);
            out.push_back(std::to_string(code));
        } catch (const ScriptExhausted&) {
            out.push_back("used up");
        }
    }
    return out;
}

// Every wait dumps the screen first, the one that finds the script used up
// too; a poll never does.
TEST_F(ScriptedWaits, KeysAreTypeAheadAndWaitIsOneTimedWait) {
    struct Case {
        std::string script, calls;
        std::vector<std::string> results;
        int dumps;
    };
    const Case cases[] = {
        {"ab", "WW", {"97", "98"}, 2},
        {"ab", "TW", {"97", "98"}, 2},  // the timed wait takes the key meant for the next one
        {"a{WAIT}b", "WTW", {"97", "0", "98"}, 3},
        {"{WAIT}{WAIT}a", "W", {"97"}, 1},  // a wait without limit skips them
        {"{WAIT}a", "PTW", {"0", "0", "97"}, 2},  // a poll leaves {WAIT} to the timed wait
        {"a", "PP", {"97", "0"}, 0},
        {"", "TPW", {"0", "0", "used up"}, 2},
        {"{ENTER}", "WW", {"13", "used up"}, 2},
    };
    for (const auto& c : cases) {
        play(c.script);
        EXPECT_EQ(inkeys(c.calls), c.results) << c.script << " " << c.calls;
        EXPECT_EQ(dumps(), c.dumps) << c.script << " " << c.calls;
    }
}

}  // namespace
}  // namespace gesterr::screen
