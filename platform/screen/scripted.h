// The scripted front end: keys come from a key script (MORVANE_KEYS) instead
// of a person, and the screen can be dumped to files at every wait for a key
// (MORVANE_SCREENS). It never touches the terminal and never sleeps: a timed
// wait that finds no key returns at once, as if its time had passed.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/frontend.h"

namespace gesterr::screen {

// One step of a key script: a key code, or ({WAIT}) one timed wait that sees
// no key.
struct ScriptStep {
    bool wait = false;
    int code = 0;
    bool operator==(const ScriptStep&) const = default;
};

// Parses a key script written in UTF-8. Characters stand for their code page
// 437 code; {ENTER} {ESC} {TAB} {BS} {LEFT} {RIGHT} {UP} {DOWN} {HOME} {END}
// {PGUP} {PGDN} {INS} {DEL} {F1}..{F10} name keys; {#n} is key code n
// (-65535 to 65535); {WAIT} is a timed wait without a key; "{{" is "{".
// Returns the steps in order. Throws StartupError, naming the position (in
// characters, from 1) and the cause, for an unknown {NAME}, a "{" without its
// "}", a bad {#n}, or a character that code page 437 lacks.
std::vector<ScriptStep> parse_key_script(std::string_view script);

// A front end that plays `steps` as type-ahead: every wait takes the next
// key, so a timed wait takes a key meant for a later wait.
//  - a wait without limit skips {WAIT} steps; when no key is left it throws
//    ScriptExhausted;
//  - a timed wait takes the next key, or consumes one {WAIT} and sees no key,
//    or sees no key once the script is used up;
//  - a poll (a zero wait) takes the next key if one is at the head, and
//    otherwise sees no key, leaving a {WAIT} for a timed wait to consume.
// With `screens` not empty, every wait (a poll aside) first writes the screen
// into that folder as NNNN.bin (raw cells, rows x columns x 2 bytes) and
// NNNN.txt (its characters in UTF-8, one LF-ended line per row), numbered from
// 0001. Each file is written new in the folder, then renamed to its name:
// whatever stood there (a link, a named pipe) is replaced, never followed nor
// opened. A file that cannot be written throws StartupError.
// Throws StartupError at once when `screens` is not a folder that can be
// written.
std::unique_ptr<FrontEnd> open_scripted(std::vector<ScriptStep> steps, std::string screens);

}  // namespace gesterr::screen
