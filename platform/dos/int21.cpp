// The DOS functions of INT 21h that depend on the drive table.
#include "platform/dos/drives.h"
#include "platform/pc/machine.h"

namespace gesterr::dos {

void hook_drive_services() {
    pc::hook_interrupt(pc::vec::kDos, [](pc::Registers& r) {
        switch (pc::high(r.ax)) {
        case 0x19:
            pc::set_low(r.ax, static_cast<std::uint8_t>(current_drive() - 'A'));
            return true;
        case 0x36: {
            char letter = drive_letter(pc::low(r.dx));
            if (drive_mapped(letter))
                pc::disk_free(letter, drive_folder(letter), r);
            else
                r.ax = 0xFFFF;
            return true;
        }
        default:
            return false;
        }
    });
}

}  // namespace gesterr::dos
