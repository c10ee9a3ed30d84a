// The drive table that INT 21h functions 19h and 36h of the virtual PC answer
// from.
#include "platform/dos/drives.h"
#include "platform/pc/machine.h"

namespace gesterr::dos {

void hook_drive_services() { pc::install_drive_table({current_drive, drive_folder}); }

}  // namespace gesterr::dos
