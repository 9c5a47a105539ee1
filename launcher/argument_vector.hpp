// The JVM's argument vector and the JLI_Launch call: the launch's last two steps.
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"

namespace launcher {

void buildArgumentVector(core::LaunchState &state, platform::Platform &platform);
// Raises launchCount, calls JLI_Launch and returns its result.
int invokeJLILaunch(core::LaunchState &state, platform::Platform &platform);

} // namespace launcher
