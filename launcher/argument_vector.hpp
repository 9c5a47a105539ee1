// Steps 15 and 16: the JVM's argument vector and the JLI_Launch call.
#pragma once

#include "launcher/launch_state.hpp"
#include "platform/platform.hpp"

namespace launcher {

void buildArgumentVector(LaunchState &state, platform::Platform &platform);
// Raises launchCount, calls JLI_Launch and returns its result.
int invokeJLILaunch(LaunchState &state, platform::Platform &platform);

} // namespace launcher
