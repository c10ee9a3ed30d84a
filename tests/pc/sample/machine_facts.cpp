// Shows, one per row, what a program sees of the machine it runs on: model
// byte and maker, BIOS date, equipment word, conventional and extended
// memory, diskette types, video, printer status, DOS version, SHARE, mouse,
// expanded memory, the screen, and what DOS gives it: current drive, hard
// disks, volume label, file handles and the run time's memory figures; then
// waits for a key. The profile tests read the rows from the scripted front
// end's screen dump.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/environment.h"
#include "platform/dos/files.h"
#include "platform/pc/facts.h"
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

std::string peek_text(pc::FarAddress at, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out.push_back(static_cast<char>(pc::peek(at.segment, at.offset + i)));
    return out;
}

pc::Registers interrupt(int n, std::uint16_t ax, std::uint16_t bx = 0) {
    pc::Registers r;
    r.ax = ax;
    r.bx = bx;
    pc::int86(n, r);
    return r;
}

std::uint8_t cmos(std::uint8_t index) {
    pc::outp(pc::cmos::kIndexPort, index);
    return pc::inp(pc::cmos::kDataPort);
}

// The handles a program can still open, taken on the null device until DOS
// refuses one and given back, as a handle count of the probes does it.
std::string handles() {
    std::vector<int> obtained;
    for (int h; (h = FCREATE("\\NUL")) != -1;) obtained.push_back(h);
    for (auto h = obtained.rbegin(); h != obtained.rend(); ++h) FCLOSE(*h);
    if (obtained.empty()) return "none, error " + std::to_string(FERROR());
    return std::to_string(obtained.size()) + " from " + std::to_string(obtained.front()) + " to " +
           std::to_string(obtained.back());
}

std::string volume_label(char drive) {
    Value label = DIRECTORY(std::string(1, drive) + ":\\*.*", "V");
    return label.is_array() ? label.at(1).at(1).text() : "none";
}

void MACHINE_FACTS() {
    int row = 0;
    auto show = [&row](const std::string& text) {
        DEVPOS(row++, 0);
        DEVOUT(text);
    };
    const auto vga = interrupt(pc::vec::kVideo, 0x1A00);
    const auto ega = interrupt(pc::vec::kVideo, 0x1200, 0x0010);
    const auto dos = interrupt(pc::vec::kDos, 0x3000);
    const auto ems_vector = interrupt(pc::vec::kDos, 0x3500 | pc::vec::kExpandedMemory);
    show("model " + hex(pc::peek(pc::rom::kModelByte.segment, pc::rom::kModelByte.offset), 2) + " maker " +
         peek_text(pc::rom::kIbmText, 3));
    show("bios date " + peek_text(pc::rom::kBiosDate, 8));
    show("equipment " + hex(interrupt(pc::vec::kEquipment, 0).ax, 4));
    show("conventional " + std::to_string(interrupt(pc::vec::kMemorySize, 0).ax));
    show("extended " + std::to_string(cmos(pc::cmos::kExtendedLow) | cmos(pc::cmos::kExtendedHigh) << 8));
    show("diskettes " + hex(cmos(pc::cmos::kDiskettes), 2));
    show("display " + hex(pc::low(vga.ax), 2) + " " + hex(pc::low(vga.bx), 2) + " ega " +
         hex(pc::low(ega.bx), 2));
    show("video " + hex(pc::video_segment(), 4) + " colour " + (ISCOLOR() ? "yes" : "no"));
    std::string printers = "printers";
    for (std::uint16_t lpt = 0; lpt < 3; ++lpt) {
        pc::Registers r;
        r.ax = 0x0200;
        r.dx = lpt;
        pc::int86(pc::vec::kPrinter, r);
        printers += " " + hex(pc::high(r.ax), 2);
    }
    show(printers);
    show("dos " + std::to_string(pc::low(dos.ax)) + "." + std::to_string(pc::high(dos.ax)));
    show("share " + hex(pc::low(interrupt(pc::vec::kMultiplex, 0x1000).ax), 2));
    show("mouse " + hex(interrupt(pc::vec::kMouse, 0).ax, 4));
    show("ems " + peek_text({ems_vector.es, pc::kDeviceNameOffset}, 8));
    show("screen " + std::to_string(MAXROW() + 1) + "x" + std::to_string(MAXCOL() + 1));
    const char drive = static_cast<char>('A' + pc::low(interrupt(pc::vec::kDos, 0x1900).ax));
    show(std::string("drive ") + drive + ": hard disks " +
         std::to_string(pc::peek(pc::kBiosDataSegment, pc::bda::kHardDisks)) + " label " +
         volume_label(drive));
    show("handles " + handles());
    std::string memory = "memory";
    for (int n : {0, 1, 2, 101, 104, 105}) memory += " " + std::to_string(static_cast<long>(MEMORY(n)));
    show(memory);
    INKEY(0);
}

}  // namespace

int main(int argc, char** argv) {
    return run_program(argc, argv, {{"MACHINE_FACTS", MACHINE_FACTS}}, "MACHINE_FACTS");
}
