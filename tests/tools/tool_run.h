// The table tool and the report reader run as a user runs them, for their
// tests: arguments passed as they are (no shell), the output, the errors and
// the exit code gathered.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace gesterr::test {

using ToolRun = ProgramRun;

inline const std::string kDbfTool = GESTERR_BINARY_DIR "/tools/gesterr-dbf";
inline const std::string kLogTool = GESTERR_BINARY_DIR "/tools/gesterr-log";

// Runs argv[0] (a path) with the rest as its arguments, in `working`.
inline ToolRun run_tool(const std::vector<std::string>& argv, const std::filesystem::path& working) {
    TempFolder io("tool_io_");
    return finish_program(start_command(argv, {}, io.path(), working), io.path());
}

}  // namespace gesterr::test
