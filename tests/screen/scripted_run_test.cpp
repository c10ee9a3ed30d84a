// Runs the sample program (tests/screen/sample) as its own process with a key
// script: the screen dumps it writes, its exit codes on every way out, and
// the one-line refusals of bad input. Standard input is /dev/null and the
// outputs are files, so no terminal is ever at hand.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using gesterr::test::slurp;
using Outcome = gesterr::test::ProgramRun;

class SampleRun : public ::testing::Test {
protected:
    // Runs the sample with the process's environment, minus every MORVANE_
    // setting, plus `settings` ("NAME=value").
    Outcome run(const std::vector<std::string>& settings) {
        return gesterr::test::run_program(SAMPLE_BOX, settings, dir_.path());
    }

    gesterr::test::TempFolder dir_{"gesterr-screen-"};
};

// The screen that the sample draws, built cell by cell from its description.
std::string expected_cells() {
    std::string cells;
    for (int i = 0; i < 25 * 80; ++i) cells += {' ', '\x07'};
    auto put = [&](int row, int col, unsigned char ch, unsigned char attr) {
        cells[2 * (row * 80 + col)] = static_cast<char>(ch);
        cells[2 * (row * 80 + col) + 1] = static_cast<char>(attr);
    };
    for (int r = 2; r <= 8; ++r)
        for (int c = 4; c <= 40; ++c) {
            const bool top = r == 2, bottom = r == 8, left = c == 4, right = c == 40;
            unsigned char ch = ' ';
            if (top || bottom) ch = 0xCD;
            if (left || right) ch = 0xBA;
            if (top && left) ch = 0xC9;
            if (top && right) ch = 0xBB;
            if (bottom && left) ch = 0xC8;
            if (bottom && right) ch = 0xBC;
            put(r, c, ch, 0x1F);  // W+/B
        }
    const std::string title = "Morvane \x82";
    for (std::size_t i = 0; i < title.size(); ++i) put(4, 6 + int(i), title[i], 0x1F);
    const std::string line = "Une touche";
    for (std::size_t i = 0; i < line.size(); ++i) put(6, 6 + int(i), line[i], 0xCE);  // GR+*/R
    return cells;
}

TEST_F(SampleRun, DumpsTheScreenAtEveryWaitForAKey) {
    Outcome r = run({"MORVANE_KEYS={ENTER}", "MORVANE_SCREENS=" + dir_.path().string()});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");

    const std::string cells = slurp(dir_ / "0001.bin"), expected = expected_cells();
    ASSERT_EQ(cells.size(), expected.size());
    int wrong = 0;
    for (std::size_t i = 0; i < cells.size() && wrong < 10; i += 2)
        if (cells.compare(i, 2, expected, i, 2) != 0) {
            ++wrong;
            ADD_FAILURE() << "row " << i / 160 << " col " << i % 160 / 2 << ": char "
                          << int(static_cast<unsigned char>(cells[i])) << " attr "
                          << int(static_cast<unsigned char>(cells[i + 1])) << ", expected char "
                          << int(static_cast<unsigned char>(expected[i])) << " attr "
                          << int(static_cast<unsigned char>(expected[i + 1]));
        }

    std::vector<std::string> lines;
    std::istringstream text(slurp(dir_ / "0001.txt"));
    for (std::string l; std::getline(text, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 25u);
    std::string top = "    ╔";
    for (int i = 0; i < 35; ++i) top += "═";
    EXPECT_EQ(lines[2], top + "╗" + std::string(39, ' '));
    EXPECT_EQ(lines[4], "    ║ Morvane é" + std::string(25, ' ') + "║" + std::string(39, ' '));
    EXPECT_EQ(lines[0], std::string(80, ' '));
    EXPECT_EQ(slurp(dir_ / "0001.txt").back(), '\n');

    // The half-second wait is a wait for a key too; nothing waits after it.
    EXPECT_EQ(slurp(dir_ / "0002.bin"), cells);
    EXPECT_FALSE(fs::exists(dir_ / "0003.bin"));
}

// What stands in the screens folder before the run at the names of the
// dumps: each dump replaces it, never following a link nor opening a named
// pipe, and writes nothing outside the folder.
TEST_F(SampleRun, DumpsReplaceWhatStandsAtTheirNames) {
    const fs::path outside = dir_ / "outside";
    struct Case {
        std::string name;
        std::function<void(const fs::path& screens)> plant;
        std::string err;  // "" for a run that ends normally
    };
    const Case cases[] = {
        {"a link to a file outside",
         [&](const fs::path& f) { fs::create_symlink(outside / "kept", f / "0001.txt"); }, ""},
        {"a link to a missing file outside",
         [&](const fs::path& f) { fs::create_symlink(outside / "new", f / "0001.txt"); }, ""},
        {"a named pipe", [](const fs::path& f) { mkfifo((f / "0001.bin").c_str(), 0600); }, ""},
        {"a link to a named pipe outside",
         [&](const fs::path& f) { fs::create_symlink(outside / "pipe", f / "0001.bin"); }, ""},
        {"a stale file", [](const fs::path& f) { std::ofstream(f / "0002.txt") << "stale"; }, ""},
        {"a folder", [](const fs::path& f) { fs::create_directory(f / "0001.bin"); },
         "/0001.bin: " + std::string(std::strerror(EISDIR)) + "\n"},
    };
    for (const auto& c : cases) {
        fs::remove_all(outside);
        fs::create_directory(outside);
        std::ofstream(outside / "kept") << "kept";
        mkfifo((outside / "pipe").c_str(), 0600);
        const fs::path screens = dir_ / "screens";
        fs::remove_all(screens);
        fs::create_directory(screens);
        c.plant(screens);

        Outcome r = run({"MORVANE_KEYS={ENTER}", "MORVANE_SCREENS=" + screens.string()});
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(screens)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        std::vector<std::string> outside_names;
        for (const auto& e : fs::directory_iterator(outside))
            outside_names.push_back(e.path().filename());
        std::sort(outside_names.begin(), outside_names.end());
        EXPECT_EQ(outside_names, (std::vector<std::string>{"kept", "pipe"})) << c.name;
        EXPECT_EQ(slurp(outside / "kept"), "kept") << c.name;

        if (!c.err.empty()) {
            EXPECT_EQ(r.code, 2) << c.name;
            EXPECT_EQ(r.err, "MORVANE_SCREENS: cannot write " + screens.string() + c.err) << c.name;
            EXPECT_EQ(names, std::vector<std::string>{"0001.bin"}) << c.name;
            continue;
        }
        EXPECT_EQ(r.code, 0) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_EQ(names, (std::vector<std::string>{"0001.bin", "0001.txt", "0002.bin", "0002.txt"}))
            << c.name;
        for (const auto& name : names)
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(screens / name))) << c.name << name;
        EXPECT_EQ(slurp(screens / "0001.bin"), expected_cells()) << c.name;
        EXPECT_EQ(slurp(screens / "0002.txt"), slurp(screens / "0001.txt")) << c.name;
    }
}

TEST_F(SampleRun, EveryWayOutGivesItsExitCode) {
    struct Case {
        std::string keys;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {"{ENTER}", 0, ""},
        {"{ENTER}{TAB}", 9, ""},  // the half-second wait takes the Tab meant for later
        {"{ENTER}{WAIT}{TAB}", 0, ""},
        {"q", 3, ""},  // __QUIT with error level 3
        {"b", 4, ""},  // a BREAK that nothing recovers, error level 4
        {"e", 1, "Défaillance à l'essai\n"},  // shown in UTF-8
        {"x", 1, "sample failure\n"},
        {"h{WAIT}{ENTER}", 0, ""},
    };
    for (const auto& c : cases) {
        Outcome r = run({"MORVANE_KEYS=" + c.keys});
        EXPECT_EQ(r.code, c.code) << c.keys;
        EXPECT_EQ(r.err, c.err) << c.keys;
        EXPECT_EQ(r.out, "") << c.keys;
    }
}

TEST_F(SampleRun, BadInputEndsWithOneLineAndCodeTwo) {
    std::ofstream(dir_ / "file") << "x";
    const std::string not_a_folder = (dir_ / "file" / "screens").string();
    const std::string missing = (dir_ / "missing").string();
    const std::string used_up =
        "MORVANE_KEYS: the key script ran out during a wait without time limit\n";
    struct Case {
        std::vector<std::string> settings;
        std::string err;
    };
    const Case cases[] = {
        {{"MORVANE_KEYS=ab{FOO}"}, "MORVANE_KEYS: unknown key {FOO} at position 3\n"},
        {{"MORVANE_KEYS="}, used_up},
        {{"MORVANE_KEYS={WAIT}"}, used_up},
        {{"MORVANE_KEYS=h"}, used_up},  // runs out at the second wait without limit
        {{"MORVANE_KEYS=x", "MORVANE_SCREENS=" + not_a_folder},
         "MORVANE_SCREENS: cannot write to folder " + not_a_folder + ": " + std::strerror(ENOTDIR) +
             "\n"},
        {{"MORVANE_KEYS=x", "MORVANE_SCREENS=" + missing},
         "MORVANE_SCREENS: cannot write to folder " + missing + ": " + std::strerror(ENOENT) + "\n"},
        {{"MORVANE_SCREENS=" + dir_.path().string()},
         "no terminal on standard input and output, and no key script in MORVANE_KEYS\n"},
    };
    for (const auto& c : cases) {
        Outcome r = run(c.settings);
        EXPECT_EQ(r.code, 2) << c.settings.front();
        EXPECT_EQ(r.err, c.err) << c.settings.front();
        EXPECT_EQ(r.out, "") << c.settings.front();
    }
    EXPECT_FALSE(fs::exists(dir_ / "0001.bin"));

    // Started in a folder that was removed: no relative name could be found.
    const fs::path here = fs::current_path(), gone = dir_ / "gone";
    fs::create_directory(gone);
    ASSERT_EQ(chdir(gone.c_str()), 0);
    fs::remove(gone);
    Outcome r = run({"MORVANE_KEYS=x"});
    ASSERT_EQ(chdir(here.c_str()), 0);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "cannot read the current folder: " + std::string(std::strerror(ENOENT)) + "\n");
}

}  // namespace
