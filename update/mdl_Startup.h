// The update program's start: finishes what an earlier run staged for replacement, then either
// hands the process to the service manager (when the manager started it as the service) or shows
// the main window, and runs the loop for as long as a window or the service keeps it alive.
#pragma once

#include <cstdint>

namespace zrv::pellor::mdl_Startup {

// Returns the program's exit code.
int32_t Main();

}  // namespace zrv::pellor::mdl_Startup
