// The program that the front-end tests run: a double-lined box in bright
// white on blue with a line in blinking yellow on red, then a wait for a key
// without limit and one of half a second. The first key picks the way out:
// "q" __QUIT with level 3, "b" an uncaught BREAK with level 4, "e" an error
// that no error block handled, "x" a C++ exception, "a" an abort that skips
// every destructor, "h" hides the cursor and waits again; any other key ends
// normally with the code of the key that the half-second wait read (0 for
// none) as error level.
#include <cstdlib>
#include <stdexcept>

#include "platform/rt/cp437.h"
#include "platform/rt/error.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "platform/startup.h"

using namespace gesterr;

namespace {

void SAMPLE() {
    SETCOLOR("W+/B");
    __BOX(2, 4, 8, 40, "╔═╗║╝═╚║ "_cp);
    DEVPOS(4, 6);
    DEVOUT("Morvane é"_cp);
    SETCOLOR("GR+*/R");
    DEVPOS(6, 6);
    DEVOUT("Une touche");
    const int key = INKEY(0);
    const int late = INKEY(0.5);
    switch (key) {
        case 'q':
            ERRORLEVEL(3);
            __QUIT();
        case 'b':
            ERRORLEVEL(4);
            BREAK("sample");
        case 'e':
            throw UnhandledError{"Défaillance à l'essai"_cp};
        case 'x':
            throw std::runtime_error("sample failure");
        case 'a':
            std::abort();
        case 'h':
            SETCURSOR(0);
            INKEY(0);
            break;
        default:
            ERRORLEVEL(late);
    }
}

}  // namespace

int main(int argc, char** argv) { return run_program(argc, argv, {{"SAMPLE", SAMPLE}}, "SAMPLE"); }
