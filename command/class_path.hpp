// Steps 6 and 11: the bundle-path check, the library path entry, and the class path
// in one of its three forms.
#pragma once

#include "launcher/launch_state.hpp"
#include "platform/platform.hpp"

namespace command {

void startClassPath(launcher::LaunchState &state, platform::Platform &platform);
void assembleClassPath(launcher::LaunchState &state, platform::Platform &platform);

} // namespace command
