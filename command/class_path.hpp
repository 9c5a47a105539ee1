// Steps 6 and 11: the bundle-path check, the library path entry, and the class path
// in one of its three forms.
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"

namespace command {

void startClassPath(core::LaunchState &state, platform::Platform &platform);
void assembleClassPath(core::LaunchState &state, platform::Platform &platform);

} // namespace command
