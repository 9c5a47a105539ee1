// The class-path steps: the bundle-path check and the library path entry first, the
// class path in one of its three forms after the options.
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"

namespace command {

void startClassPath(core::LaunchState &state, platform::Platform &platform);
void assembleClassPath(core::LaunchState &state, platform::Platform &platform);

} // namespace command
