// Step 5: choose the runtime (in the bundle, or found on the system), load its
// libjli and resolve JLI_Launch.
#pragma once

#include "launcher/launch_state.hpp"
#include "platform/platform.hpp"

namespace runtime {

// Sets runtimePath, dylibPath, the library handle and jliLaunch, or throws the
// runtime load error.
void selectAndLoadRuntime(launcher::LaunchState &state, platform::Platform &platform);

} // namespace runtime
