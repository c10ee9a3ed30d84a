// Stand-ins for the sections that are still to come.
#include "report/sections.h"

namespace gesterr {

void program_section(ReportFile&, const std::string&, const EntryState&) {}
void memory_section(ReportFile&) {}
void system_section(ReportFile&, const EntryState&) {}
void dos_environment_section(ReportFile&) {}
void settings_section(ReportFile&) {}
void screen_section(ReportFile&) {}

}  // namespace gesterr
