// A monochrome machine as a whole: the start-up code boots an MDA profile,
// and what the program draws lands in the video memory at B000h with the
// attributes it chose, while ISCOLOR() says no colour; the screen dumped at
// a wait for a key is the one at B000h.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/pc/facts.h"
#include "platform/pc/machine.h"
#include "platform/pc/memory.h"
#include "platform/rt/settings.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "platform/startup.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_folder.h"

namespace gesterr {
namespace {

std::string cells_at(std::uint16_t segment, int row, int col, int count) {
    std::string out;
    for (int i = 0; i < 2 * count; ++i)
        out += static_cast<char>(pc::peek(segment, static_cast<std::uint16_t>(2 * (row * 80 + col) + i)));
    return out;
}

TEST(Monochrome, AnMdaProfileDrawsAtB000h) {
    test::TempFolder folder("gesterr-mono-");
    const auto profile = folder / "mda.profile";
    std::ofstream(profile) << "[services]\nint10.adapter = MDA\n";
    setenv("MORVANE_MACHINE", profile.c_str(), 1);
    setenv("MORVANE_KEYS", "{ENTER}", 1);
    setenv("MORVANE_SCREENS", folder.path().c_str(), 1);
    bool colour = true;
    std::string saved;
    const Procedures procedures = {{"MAIN", [&] {
        colour = ISCOLOR();
        SETCOLOR("W+/N");  // bright
        DEVPOS(0, 0);
        DEVOUT("Mono");
        SETCOLOR("N/W");  // reverse video
        DEVPOS(1, 2);
        DEVOUT("Inv");
        saved = SAVESCREEN(0, 0, 0, 3);
        INKEY(0);
    }}};
    char name[] = "mono_test";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(run_program(1, argv, procedures, "MAIN"), 0);
    unsetenv("MORVANE_MACHINE");
    unsetenv("MORVANE_KEYS");
    unsetenv("MORVANE_SCREENS");

    EXPECT_FALSE(colour);
    EXPECT_EQ(pc::video_segment(), pc::kMonoVideoSegment);
    EXPECT_EQ(cells_at(pc::kMonoVideoSegment, 0, 0, 5), std::string("M\x0Fo\x0Fn\x0Fo\x0F \x07"));
    EXPECT_EQ(cells_at(pc::kMonoVideoSegment, 1, 0, 5), std::string(" \x07 \x07I\x70n\x70v\x70"));
    EXPECT_EQ(saved, std::string("M\x0Fo\x0Fn\x0Fo\x0F"));
    EXPECT_EQ(cells_at(pc::kColourVideoSegment, 0, 0, 4), std::string(8, '\0')) << "nothing at B800h";
    EXPECT_EQ(test::slurp(folder / "0001.bin"), cells_at(pc::kMonoVideoSegment, 0, 0, 25 * 80));

    pc::boot_from_text("", "");
    reset_settings();
    screen::set_geometry(25, 80, true);
    screen::reset();
    screen::reset_keyboard();
}

}  // namespace
}  // namespace gesterr
