// The demonstration program as a user runs it: started with a key script in a
// temporary copy of its folder, its string overflow dialog is read back from
// the screen dumps and compared cell by cell, character and attribute, with a
// screen painted here from the dialog's layout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/slurp.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 25, kCols = 80;

// Attributes: background in the high four bits, foreground in the low four,
// blinking in the top bit.
constexpr std::uint8_t kPlain = 0x07;          // the screen the program starts with
constexpr std::uint8_t kBox = 0x4E;            // GR+/R
constexpr std::uint8_t kTitle = 0xCB;          // BG+*/R
constexpr std::uint8_t kMessage = 0x4F;        // W+/R
constexpr std::uint8_t kChoose = 0x4A;         // G+/R
constexpr std::uint8_t kLight = 0x4F;          // W+/R: light edge and raised caption
constexpr std::uint8_t kDark = 0x40;           // N/R: dark edge
constexpr std::uint8_t kSunkenCaption = 0x4C;  // R+/R
constexpr std::uint8_t kHot = 0x4A;            // G+/R
constexpr std::uint8_t kShadow = 0x08;

// Code page 437 bytes of a UTF-8 text made of ASCII and the few other
// characters that the dialog shows; written out here so that the expected
// screen owes nothing to the run time's own conversion.
std::string cp437(std::string_view utf8) {
    static const std::pair<std::string_view, char> glyphs[] = {
        {"é", '\x82'}, {"è", '\x8A'}, {"î", '\x8C'}, {"┌", '\xDA'}, {"─", '\xC4'},
        {"┐", '\xBF'}, {"│", '\xB3'}, {"┘", '\xD9'}, {"└", '\xC0'},
    };
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            out += utf8[i++];
            continue;
        }
        bool known = false;
        for (const auto& [glyph, code] : glyphs)
            if (utf8.substr(i).starts_with(glyph)) {
                out += code;
                i += glyph.size();
                known = true;
                break;
            }
        if (!known) throw std::invalid_argument("no code page 437 byte here: " + std::string(utf8));
    }
    return out;
}

std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Video memory as the dumps hold it: character then attribute, row by row.
struct Screen {
    std::string cells = repeat(std::string{' ', static_cast<char>(kPlain)}, kRows * kCols);

    void put(int row, int col, std::string_view utf8, std::uint8_t attr) {
        const std::string text = cp437(utf8);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::size_t at = 2 * (row * kCols + col + i);
            cells[at] = text[i];
            cells[at + 1] = static_cast<char>(attr);
        }
    }
    void paint(int row, int col, std::uint8_t attr) {
        cells[2 * (row * kCols + col) + 1] = static_cast<char>(attr);
    }
};

struct Button {
    int row;
    const char* caption;
    int hot;  // position of the hot letter in the caption, from 1
};
constexpr int kButtonCol = 50, kInner = 21;
const Button kButtons[] = {
    {4, "      Réessayer      ", 7},
    {7, "  Action par défaut  ", 3},
    {10, " Stopper l'opération ", 2},
    {13, "Quitter l'application", 1},
};

// A raised button shows its upper-left frame light, its lower-right frame
// dark and its hot letter; a sunken one swaps the edges and has no hot letter.
void draw_button(Screen& s, const Button& b, bool down) {
    const int r = b.row, c = kButtonCol, w = kInner;
    const std::uint8_t ul = down ? kDark : kLight, lr = down ? kLight : kDark;
    s.put(r, c, "┌" + repeat("─", w), ul);
    s.put(r + 1, c, "│", ul);
    s.put(r + 2, c, "└", ul);
    s.put(r, c + w + 1, "┐", lr);
    s.put(r + 1, c + w + 1, "│", lr);
    s.put(r + 2, c + 1, repeat("─", w) + "┘", lr);
    s.put(r + 1, c + 1, b.caption, down ? kSunkenCaption : kLight);
    if (!down) s.paint(r + 1, c + b.hot, kHot);
}

// The dialog of the SPACE(100000) overflow: retry and default action locked,
// so sunken from the start, and `pressed` (3 or 4, 0 for none) the button
// shown pressed after its letter.
Screen dialog(int pressed) {
    Screen s;
    s.put(3, 5, "┌" + repeat("─", 67) + "┐", kBox);
    for (int row = 4; row <= 15; ++row) s.put(row, 5, "│" + std::string(67, ' ') + "│", kBox);
    s.put(16, 5, "└" + repeat("─", 67) + "┘", kBox);
    for (int row = 4; row <= 16; ++row) {
        s.paint(row, 74, kShadow);
        s.paint(row, 75, kShadow);
    }
    for (int col = 7; col <= 75; ++col) s.paint(17, col, kShadow);
    s.put(3, 35, " Problème ! ", kTitle);
    const char* lines[] = {
        "+ Description de l'erreur interne", "   -> Dépassement de chaîne", "",
        "+ Opération fautive", "   -> SPACE", "", "", "     <<< CHOISISSEZ UNE ACTION... >>>",
    };
    for (int i = 0; i < 8; ++i) s.put(5 + i, 7, lines[i], i < 7 ? kMessage : kChoose);
    for (int id = 1; id <= 4; ++id) draw_button(s, kButtons[id - 1], id <= 2 || id == pressed);
    return s;
}

// Each cell of `got` that differs from `want`, one line each, the first 20.
std::string differences(const std::string& got, const std::string& want) {
    if (got.size() != want.size())
        return "dump of " + std::to_string(got.size()) + " bytes, expected " +
               std::to_string(want.size());
    std::ostringstream out;
    int count = 0;
    for (std::size_t i = 0; i < want.size(); i += 2) {
        if (got.compare(i, 2, want, i, 2) == 0) continue;
        if (++count > 20) continue;
        char line[96];
        std::snprintf(line, sizeof line, "row %2zu col %2zu: %02X/%02X, expected %02X/%02X\n",
                      i / 2 / kCols, i / 2 % kCols, static_cast<unsigned char>(got[i]),
                      static_cast<unsigned char>(got[i + 1]), static_cast<unsigned char>(want[i]),
                      static_cast<unsigned char>(want[i + 1]));
        out << line;
    }
    if (count > 20) out << "... " << count << " cells differ\n";
    return out.str();
}

using gesterr::test::slurp;

struct Outcome {
    int exit_code = -1;
    std::vector<std::string> screens;  // 0001.bin, 0002.bin ... in order
    std::string output;                // standard output and error
};

// A temporary copy of the program's folder, removed at the end of the test.
class Folder {
public:
    Folder() {
        fs::create_directories(root_ / "screens");
        fs::copy(fs::path(DEMO_PROGRAM).parent_path(), root_ / "d", fs::copy_options::recursive);
    }
    fs::path program_dir() const { return root_ / "d"; }
    fs::path screens() const { return root_ / "screens"; }
    fs::path output() const { return root_ / "output"; }

private:
    gesterr::test::TempFolder root_{"gesterr-demo-"};
};

// Runs the copied program with this key script and no terminal; a run that
// has not ended after 30 seconds is killed and gives exit code -1.
Outcome run_demo(const std::string& keys) {
    Folder folder;
    const std::string dir = folder.program_dir(), screens = folder.screens(),
                      output = folder.output();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 ||
            ::chdir(dir.c_str()) != 0 || ::setenv("MORVANE_KEYS", keys.c_str(), 1) != 0 ||
            ::setenv("MORVANE_SCREENS", screens.c_str(), 1) != 0)
            ::_exit(126);
        ::execl("./demo", "demo", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Outcome run;
    if (pid < 0) return run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    for (int n = 1;; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.bin", n);
        if (!fs::exists(folder.screens() / name)) break;
        run.screens.push_back(slurp(folder.screens() / name));
    }
    run.output = slurp(folder.output());
    return run;
}

// The screen of the closing notice that follows a quit, in place of a
// button number.
constexpr int kNotice = -1;

struct Case {
    const char* name;
    const char* keys;
    int exit_code;
    // For each screen dumped, in order: the button shown pressed, 0 for none,
    // or kNotice.
    std::vector<int> pressed;
};

// The characters of a dump, attributes left out.
std::string characters(const std::string& cells) {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); i += 2) out += cells[i];
    return out;
}

// Quit ends through the report (exit code 1) and stop through a BREAK that
// finds no recovery block (exit code 0): control never comes back to the
// failed operation. After the chosen letter the half second wait shows that
// button pressed; a quit then shows the closing notice, which says that the
// report was written. Locked letters, keys that are no choice and lower case
// change nothing on the screen. One screen is dumped at every wait for a key,
// and no other.
const Case kCases[] = {
    {"Quit", "Q{WAIT}{ENTER}", 1, {0, 4, kNotice}},
    {"Stop", "S", 0, {0, 3}},
    {"LockedLettersThenQuit", "raQ{WAIT}{ENTER}", 1, {0, 0, 0, 4, kNotice}},
    {"OtherKeysThenLowerCaseStop", "{ENTER}{ESC}{UP}{F2}xRs", 0, {0, 0, 0, 0, 0, 0, 0, 3}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.keys << '"'; }

class DemoDialog : public ::testing::TestWithParam<Case> {};

TEST_P(DemoDialog, ScreensCellByCell) {
    const Case& c = GetParam();
    const Outcome run = run_demo(c.keys);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    EXPECT_EQ(run.screens.size(), c.pressed.size()) << run.output;
    for (std::size_t i = 0; i < std::min(run.screens.size(), c.pressed.size()); ++i)
        if (c.pressed[i] == kNotice)
            EXPECT_NE(characters(run.screens[i]).find(cp437("a été créé...")), std::string::npos)
                << "screen " << i + 1 << " is not the closing notice of a written report";
        else if (const std::string d = differences(run.screens[i], dialog(c.pressed[i]).cells); !d.empty())
            ADD_FAILURE() << "screen " << i + 1 << " (button " << c.pressed[i]
                          << " pressed, 0 none) differs:\n" << d;
}

INSTANTIATE_TEST_SUITE_P(Keys, DemoDialog, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
