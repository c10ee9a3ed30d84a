#include "platform/screen/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/signals.h"
#include "platform/host/terminal.h"
#include "platform/rt/config.h"
#include "platform/rt/cp437.h"
#include "platform/rt/ending.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"

namespace gesterr::screen {
namespace {

// What a signal handler needs to put the terminal back, prepared in advance:
// a handler may only call async-signal-safe functions, so it writes bytes
// and puts the saved line settings back, nothing that ncurses would do.
struct Restore {
    std::array<char, 512> sequence{};  // sgr0, op, cnorm, rmkx, rmcup or clear
    std::size_t length = 0;
};
Restore restore;
host::SignalFlag drawing = 0;  // the terminal is in the program's modes
bool terminal_open = false;

// Run in the handler of a signal that ends the program (SIGTERM and SIGHUP
// end it in the orderly way instead, platform/rt/ending.h, the terminal
// restored on the way).
extern "C" void put_terminal_back() {
    if (drawing) host::write_output(restore.sequence.data(), restore.length);
    host::put_back_line(false);
}

bool has_capability(const char* name) {
    const char* s = tigetstr(name);
    return s && s != reinterpret_cast<char*>(-1);
}

// Adds a capability's bytes to the restoring sequence, without its padding
// ("$<50>"), which only tputs would turn into a delay.
void add_capability(const char* name) {
    if (!has_capability(name)) return;
    std::string bytes = tigetstr(name);
    for (std::size_t at; (at = bytes.find("$<")) != std::string::npos;) {
        const std::size_t end = bytes.find('>', at);
        if (end == std::string::npos) break;
        bytes.erase(at, end + 1 - at);
    }
    if (restore.length + bytes.size() > restore.sequence.size()) return;
    std::memcpy(restore.sequence.data() + restore.length, bytes.data(), bytes.size());
    restore.length += bytes.size();
}

// Glyphs are drawn in UTF-8 whatever the host locale: a locale that is not
// UTF-8 is left for C.UTF-8 for the characters' class and width.
void use_utf8() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// PC colour numbers (blue 1, green 2, red 4) to curses' (red 1, green 2, blue 4).
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,
                                                COLOR_CYAN,  COLOR_RED,     COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

// Pair 0 is the terminal's default, set to light grey on black; the index
// makes that pair (foreground 7, background 0) come out as 0.
constexpr short pair_index(int fg, int bg) { return static_cast<short>((fg ^ 7) * 8 + bg); }

class Terminal : public FrontEnd {
public:
    Terminal();
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void present() override;
    std::optional<KeyEvent> wait_key(std::optional<double> seconds) override;
    void tone(double hz, double ticks) override;

private:
    enum class Palette { sixteen, eight, none };
    void set_up_colours();
    void set_up_keys();
    void draw_cell(int row, int col);
    std::optional<KeyEvent> decode(int kind, wint_t ch) const;

    SCREEN* screen_ = nullptr;
    bool alternate_screen_ = false;
    Palette palette_ = Palette::none;
    int cursor_ = -1;
    std::array<wchar_t, 256> glyphs_{};
    std::map<int, int> function_keys_;
};

Terminal::Terminal() {
    if (terminal_open) throw StartupError{"the terminal is already in use"};
    std::fflush(stdout);
    host::save_line();
    use_utf8();
    // Before ncurses starts, so that it leaves these signals to us.
    host::catch_fatal_signals(put_terminal_back);
    screen_ = newterm(nullptr, stdout, stdin);
    // A terminal that cannot place the cursor (TERM=dumb, a printing
    // terminal) would get the whole screen on one line: it is refused before
    // anything is drawn, as an unknown terminal is.
    if (screen_ && !has_capability("cup")) {
        endwin();
        delscreen(screen_);
        screen_ = nullptr;
    }
    if (!screen_) {
        host::release_fatal_signals();
        const char* term = std::getenv("TERM");
        throw StartupError{std::string("cannot drive the terminal (TERM=") + (term ? term : "") +
                           ")"};
    }
    terminal_open = true;
    set_term(screen_);
    // ncurses may already have switched to the alternate screen: from here on
    // a signal puts the terminal back.
    // A terminal without an alternate screen keeps what the program drew:
    // the screen is cleared instead, on every way out.
    alternate_screen_ = has_capability("rmcup");
    for (const char* cap : {"sgr0", "op", "cnorm", "rmkx", alternate_screen_ ? "rmcup" : "clear"})
        add_capability(cap);
    drawing = 1;
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(25);
    set_up_colours();
    set_up_keys();
    for (int b = 0; b < 256; ++b) {
        auto w = static_cast<wchar_t>(cp437::to_unicode[b]);
        glyphs_[b] = wcwidth(w) == 1 ? w : L'?';
    }
    erase();
}

Terminal::~Terminal() {
    endwin();
    if (!alternate_screen_ && has_capability("clear")) {
        putp(tigetstr("clear"));
        std::fflush(stdout);
    }
    drawing = 0;
    delscreen(screen_);
    host::put_back_line(true);
    host::release_fatal_signals();
    restore.length = 0;
    terminal_open = false;
}

void Terminal::set_up_colours() {
    if (!has_colors() || start_color() != OK) return;
    palette_ = COLORS >= 16 && COLOR_PAIRS >= 128 ? Palette::sixteen
               : COLOR_PAIRS >= 64                ? Palette::eight
                                                  : Palette::none;
    if (palette_ == Palette::none) return;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    const int foregrounds = palette_ == Palette::sixteen ? 16 : 8;
    for (int fg = 0; fg < foregrounds; ++fg)
        for (int bg = 0; bg < 8; ++bg)
            if (short pair = pair_index(fg, bg); pair != 0)
                init_pair(pair, static_cast<short>(kCursesColour[fg & 7] + (fg & 8)),
                          kCursesColour[bg]);
}

void Terminal::set_up_keys() {
    function_keys_ = {
        {KEY_RIGHT, K_RIGHT}, {KEY_LEFT, K_LEFT},   {KEY_UP, K_UP},       {KEY_DOWN, K_DOWN},
        {KEY_HOME, K_HOME},   {KEY_END, K_END},     {KEY_PPAGE, K_PGUP},  {KEY_NPAGE, K_PGDN},
        {KEY_IC, K_INS},      {KEY_DC, K_DEL},      {KEY_BACKSPACE, K_BS}, {KEY_ENTER, K_ENTER},
        {KEY_BTAB, K_SH_TAB}, {KEY_A1, K_HOME},     {KEY_A3, K_PGUP},     {KEY_C1, K_END},
        {KEY_C3, K_PGDN},     {KEY_F(1), K_F1},     {KEY_F(11), -40},     {KEY_F(12), -41},
    };
    // F2 to F10 are -1 to -9; with Shift (F13 to F22 on xterm-like terminals)
    // -10 to -19, with Ctrl (F25 to F34) -20 to -29, with Alt (F49 to F58) -30
    // to -39. Shift-F1 and so on are the first of each run.
    for (int n = 2; n <= 10; ++n) function_keys_[KEY_F(n)] = 1 - n;
    for (int n = 1; n <= 10; ++n) {
        function_keys_[KEY_F(12 + n)] = -9 - n;
        function_keys_[KEY_F(24 + n)] = -19 - n;
        function_keys_[KEY_F(48 + n)] = -29 - n;
    }
    // Ctrl with the cursor keys has no standard curses code; terminfo names
    // the sequences (kLFT5...) and ncurses gives them codes of their own.
    const std::pair<const char*, int> ctrl_keys[] = {
        {"kLFT5", K_CTRL_LEFT}, {"kRIT5", K_CTRL_RIGHT}, {"kHOM5", K_CTRL_HOME},
        {"kEND5", K_CTRL_END},  {"kPRV5", K_CTRL_PGUP},  {"kNXT5", K_CTRL_PGDN},
    };
    for (auto [cap, code] : ctrl_keys) {
        const char* s = tigetstr(cap);
        if (!s || s == reinterpret_cast<char*>(-1)) continue;
        if (int key = key_defined(s); key > 0) function_keys_[key] = code;
    }
}

void Terminal::draw_cell(int row, int col) {
    const std::uint8_t a = attr_at(row, col);
    const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    attr_t attrs = (a & 0x80) ? A_BLINK : A_NORMAL;
    short pair = 0;
    switch (palette_) {
        case Palette::sixteen: pair = pair_index(fg, bg); break;
        case Palette::eight:
            pair = pair_index(fg & 7, bg);
            if (fg & 8) attrs |= A_BOLD;
            break;
        case Palette::none:
            if (bg != 0) attrs |= A_REVERSE;
            if (fg & 8) attrs |= A_BOLD;
            break;
    }
    const wchar_t text[2] = {glyphs_[char_at(row, col)], L'\0'};
    cchar_t cell;
    setcchar(&cell, text, attrs, pair, nullptr);
    mvadd_wch(row, col, &cell);
}

void Terminal::present() {
    const int height = std::min(rows(), LINES), width = std::min(cols(), COLS);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) draw_cell(r, c);
    // Shapes 1 and 2 are the usual cursor, 3 and 4 the block that curses
    // calls very visible.
    const int shape = SETCURSOR();
    const int visibility = shape <= 0 ? 0 : shape >= 3 ? 2 : 1;
    if (visibility != cursor_) {
        curs_set(visibility);
        cursor_ = visibility;
    }
    if (height > 0 && width > 0) move(std::clamp(ROW(), 0, height - 1), std::clamp(COL(), 0, width - 1));
    refresh();
}

std::optional<KeyEvent> Terminal::decode(int kind, wint_t ch) const {
    if (kind == KEY_CODE_YES) {
        auto it = function_keys_.find(static_cast<int>(ch));
        if (it == function_keys_.end()) return std::nullopt;
        return KeyEvent{it->second, false};
    }
    if (ch == 3) return KeyEvent{3, true};  // Ctrl-C, read raw
    if (ch == 127) return KeyEvent{K_BS, false};
    const int code = cp437::from_unicode(static_cast<char32_t>(ch));
    if (code < 0) return std::nullopt;
    return KeyEvent{code, false};
}

// The longest a read blocks before the wait looks at the pending signal again.
constexpr int kSliceMs = 500;

std::optional<KeyEvent> Terminal::wait_key(std::optional<double> seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        seconds ? Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(std::clamp(*seconds, 0.0, 1e7)))
                : Clock::time_point::max();
    present();
    for (;;) {
        // SIGTERM or SIGHUP wakes the read (EINTR); one that comes between
        // this look and the read is seen at the end of the slice.
        if (ending::pending()) return std::nullopt;
        int timeout = kSliceMs;
        if (seconds) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            timeout = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, kSliceMs));
        }
        wtimeout(stdscr, timeout);
        wint_t ch = 0;
        const int kind = wget_wch(stdscr, &ch);
        if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
            erase();
            present();
        } else if (kind != ERR) {
            if (auto key = decode(kind, ch)) return key;
        } else if (host::input_hung_up()) {
            // The kernel sends SIGHUP to the terminal's session leader only:
            // a program started by a shell may see the hang-up first, or
            // alone. Caught, it ends the program as the signal does.
            if (!ending::catches(SIGHUP)) throw std::runtime_error("the terminal has gone away");
            ending::note(SIGHUP);
        }
        if (seconds && Clock::now() >= deadline) return std::nullopt;
    }
}

// The screen goes out first: the tone belongs to what is drawn now (a
// dialog's beep), and its length is waited with that picture in view.
void Terminal::tone(double, double ticks) {
    present();
    beep();
    if (ticks > 0) napms(static_cast<int>(ticks * 1000 / 18.2));
}

}  // namespace

bool terminal_available() { return host::terminal_available(); }

std::unique_ptr<FrontEnd> open_terminal() { return std::make_unique<Terminal>(); }

}  // namespace gesterr::screen
