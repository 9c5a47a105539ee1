// The launch: the ordered steps that turn a bundle into a running JVM.
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"

namespace launcher {

// 0 after a successful privileged relaunch, otherwise JLI_Launch's result. A step
// that cannot go on throws; launch catches nothing.
int launch(char *commandName, int progargc, char **progargv, platform::Platform &platform);

// Steps 1 to 15: everything up to the JLI_Launch call, which is then ready in the
// state. False when the privileged relaunch succeeded and the launch ends there.
// Tools that show what a bundle would launch run exactly this sequence.
bool prepareLaunch(core::LaunchState &state, platform::Platform &platform);

} // namespace launcher
