// Shows, one per row, what a program sees of the machine it runs on: model
// byte and maker, BIOS date, equipment word, conventional and extended
// memory, diskette types, video, printer status, DOS version, SHARE, mouse,
// expanded memory and the screen; then waits for a key. The
// profile tests read the rows from the scripted front end's screen dump.
#include <cstdio>
#include <string>

#include "platform/pc/machine.h"
#include "platform/pc/memory.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "platform/startup.h"

using namespace gesterr;

namespace {

std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string peek_text(std::uint16_t segment, std::uint16_t offset, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out.push_back(static_cast<char>(pc::peek(segment, offset + i)));
    return out;
}

pc::Registers interrupt(int n, std::uint16_t ax, std::uint16_t bx = 0) {
    pc::Registers r;
    r.ax = ax;
    r.bx = bx;
    pc::int86(n, r);
    return r;
}

std::uint8_t cmos(int index) {
    pc::outp(0x70, static_cast<std::uint8_t>(index));
    return pc::inp(0x71);
}

void MACHINE_FACTS() {
    int row = 0;
    auto show = [&row](const std::string& text) {
        DEVPOS(row++, 0);
        DEVOUT(text);
    };
    const auto vga = interrupt(0x10, 0x1A00);
    const auto ega = interrupt(0x10, 0x1200, 0x0010);
    const auto dos = interrupt(0x21, 0x3000);
    const auto ems_vector = interrupt(0x21, 0x3567);
    show("model " + hex(pc::peek(0xFFFF, 0x000E), 2) + " maker " + peek_text(0xFE00, 0x000E, 3));
    show("bios date " + peek_text(0xF000, 0xFFF5, 8));
    show("equipment " + hex(interrupt(0x11, 0).ax, 4));
    show("conventional " + std::to_string(interrupt(0x12, 0).ax));
    show("extended " + std::to_string(cmos(0x17) | cmos(0x18) << 8));
    show("diskettes " + hex(cmos(0x10), 2));
    show("display " + hex(pc::low(vga.ax), 2) + " " + hex(pc::low(vga.bx), 2) + " ega " +
         hex(pc::low(ega.bx), 2));
    show("video " + hex(pc::video_segment(), 4) + " colour " + (ISCOLOR() ? "yes" : "no"));
    std::string printers = "printers";
    for (std::uint16_t lpt = 0; lpt < 3; ++lpt) {
        pc::Registers r;
        r.ax = 0x0200;
        r.dx = lpt;
        pc::int86(0x17, r);
        printers += " " + hex(pc::high(r.ax), 2);
    }
    show(printers);
    show("dos " + std::to_string(pc::low(dos.ax)) + "." + std::to_string(pc::high(dos.ax)));
    show("share " + hex(pc::low(interrupt(0x2F, 0x1000).ax), 2));
    show("mouse " + hex(interrupt(0x33, 0).ax, 4));
    show("ems " + peek_text(ems_vector.es, 0x000A, 8));
    show("screen " + std::to_string(MAXROW() + 1) + "x" + std::to_string(MAXCOL() + 1));
    INKEY(0);
}

}  // namespace

int main(int argc, char** argv) {
    return run_program(argc, argv, {{"MACHINE_FACTS", MACHINE_FACTS}}, "MACHINE_FACTS");
}
