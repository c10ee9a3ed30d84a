/*
 * Turns a text key script into a queue of steps and plays it back through the front end interface,
 * in place of a keyboard. parse_key_script does all the checking, so a bad script is refused
 * before a front end exists. After that each wait_key call may dump the screen, then looks at the
 * head of the queue, and the kind of wait decides whether that step is taken, skipped or left.
 * Played steps are gone, so an object plays its script once.
 */
#include "platform/screen/scripted.h"

#include <charconv>
#include <cstdio>
#include <deque>

#include "platform/host/files.h"
#include "platform/pc/memory.h"
#include "platform/rt/config.h"
#include "platform/rt/cp437.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"

namespace gesterr::screen {
namespace {

struct KeyName {
    std::string_view name;
    int code;
};

// Names match exactly, capitals included. Function keys F2 to F10 have code 1 - n, so F5 is -4.
constexpr KeyName kKeyNames[] = {
    {"ENTER", K_ENTER}, {"ESC", K_ESC},   {"TAB", K_TAB},   {"BS", K_BS},     {"LEFT", K_LEFT},
    {"RIGHT", K_RIGHT}, {"UP", K_UP},     {"DOWN", K_DOWN}, {"HOME", K_HOME}, {"END", K_END},
    {"PGUP", K_PGUP},   {"PGDN", K_PGDN}, {"INS", K_INS},   {"DEL", K_DEL},   {"F1", K_F1},
    {"F2", K_F2},       {"F3", -2},       {"F4", -3},       {"F5", -4},       {"F6", -5},
    {"F7", -6},         {"F8", -7},       {"F9", -8},       {"F10", K_F10},
};

// Position, in characters from 1, of the character at byte `i`.
std::size_t position_of(std::string_view script, std::size_t i) {
    std::size_t position = 1;
    // UTF-8 continuation bytes (10xxxxxx) are not counted: in "é{" the brace is at byte 2 but at
    // position 2, since é takes two bytes and counts once.
    for (std::size_t k = 0; k < i; ++k)
        if ((static_cast<unsigned char>(script[k]) & 0xC0) != 0x80) ++position;
    return position;
}

[[noreturn]] void refuse(const std::string& cause, std::size_t position) {
    throw StartupError{"MORVANE_KEYS: " + cause + " at position " + std::to_string(position)};
}

// The step that the text between "{" and "}" names; `position` is the "{".
ScriptStep named_step(std::string_view name, std::size_t position) {
    if (name == "WAIT") return {true, 0};
    if (name.starts_with('#')) {
        std::string_view digits = name.substr(1);
        int code = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
        // from_chars stops at the first character that is no digit, so "#12x" is caught by end
        // falling short of the text. A minus sign is accepted, a plus sign is not.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
            code < -65535 || code > 65535)
            refuse("bad key code {" + std::string(name) + "}", position);
        return {false, code};
    }
    for (const auto& k : kKeyNames)
        if (k.name == name) return {false, k.code};
    refuse("unknown key {" + std::string(name) + "}", position);
}

class Scripted : public FrontEnd {
public:
    Scripted(std::vector<ScriptStep> steps, std::string screens)
        : steps_(steps.begin(), steps.end()), screens_(std::move(screens)) {}

    void present() override {}

    std::optional<KeyEvent> wait_key(std::optional<double> seconds) override {
        const bool poll = seconds && *seconds <= 0;
        // Dumped before the script is consulted, so a wait that then throws ScriptExhausted still
        // leaves its picture.
        if (!poll && !screens_.empty()) dump();
        if (!seconds) {
            while (!steps_.empty() && steps_.front().wait) steps_.pop_front();
            if (steps_.empty()) throw ScriptExhausted{};
        }
        if (steps_.empty() || (poll && steps_.front().wait)) return std::nullopt;
        ScriptStep step = steps_.front();
        steps_.pop_front();
        // Only a timed wait above zero can get here with a WAIT: the loop above dropped them for
        // an unlimited wait, and a poll has already returned.
        if (step.wait) return std::nullopt;
        return KeyEvent{step.code, false};
    }

    void tone(double, double) override {}

private:
    void dump() {
        // Counted before use, so the first dump is 0001.
        ++dumps_;
        char stem[16];
        std::snprintf(stem, sizeof stem, "/%04d", dumps_);
        const std::string base = screens_ + stem;
        const int r = rows(), c = cols();
        const auto* cells = pc::memory() + pc::physical(pc::video_segment(), 0);
        // Two bytes a cell: 25 rows of 80 columns give 4000 bytes.
        write_file(base + ".bin", std::string_view(reinterpret_cast<const char*>(cells),
                                                   static_cast<std::size_t>(r * c * 2)));
        std::string text;
        for (int row = 0; row < r; ++row) text += cp437::to_host(row_text(row)) + "\n";
        write_file(base + ".txt", text);
    }

    // Writes `bytes` into a new file of the folder, then renames it to
    // `path`: whatever stood at `path` (a link, a named pipe) is replaced,
    // never followed nor opened, so the dump lands in the folder and never
    // blocks.
    void write_file(const std::string& path, std::string_view bytes) const {
        if (std::string why = host::replace_file(path, bytes); !why.empty())
            throw StartupError{"MORVANE_SCREENS: cannot write " + path + ": " + why};
    }

    std::deque<ScriptStep> steps_;
    std::string screens_;
    int dumps_ = 0;
};

}  // namespace

std::vector<ScriptStep> parse_key_script(std::string_view script) {
    std::vector<ScriptStep> steps;
    for (std::size_t i = 0; i < script.size();) {
        const std::size_t start = i;
        // Tested before the single brace, which would otherwise take "{{" as the start of a name.
        if (script.substr(i, 2) == "{{") {
            steps.push_back({false, '{'});
            i += 2;
        } else if (script[i] == '{') {
            auto close = script.find('}', i + 1);
            if (close == std::string_view::npos)
                refuse("\"{\" without \"}\"", position_of(script, start));
            steps.push_back(named_step(script.substr(i + 1, close - i - 1), position_of(script, start)));
            i = close + 1;
        } else {
            // next_utf8 moves i past the character, the only advance in this branch; start keeps
            // the place for the error. A lone "}" is an ordinary character here.
            int code = cp437::from_unicode(cp437::next_utf8(script, i));
            if (code < 0) refuse("a character that code page 437 lacks", position_of(script, start));
            steps.push_back({false, code});
        }
    }
    return steps;
}

std::unique_ptr<FrontEnd> open_scripted(std::vector<ScriptStep> steps, std::string screens) {
    if (!screens.empty()) {
        if (std::string why = host::writable_folder(screens); !why.empty())
            throw StartupError{"MORVANE_SCREENS: cannot write to folder " + screens + ": " + why};
    }
    return std::make_unique<Scripted>(std::move(steps), std::move(screens));
}

}  // namespace gesterr::screen
