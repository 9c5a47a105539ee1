// The one call of JLI_Launch, with the fixed values of its other twelve arguments:
// both the first launch and a re-execution by the runtime go through here.
#pragma once

#include "core/launch_state.hpp"

namespace launcher {

// Raises launchCount, then calls `entry` with the argument vector (argc entries
// followed by a null pointer) and the application class path, if any, as the one
// appclass entry. Returns JLI_Launch's result.
int callJLILaunch(core::JLILaunchFunction entry, int argc, char **argv, const char *appClassPath);

} // namespace launcher
