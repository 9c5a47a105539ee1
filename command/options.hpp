// Steps 7, 8, 9 (outside JNLP mode) and 10: options, default options with the user's
// overrides, arguments, the JAR launcher, the main class and its check.
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"

namespace command {

void readOptions(core::LaunchState &state, platform::Platform &platform);
void readArgumentsAndMainClass(core::LaunchState &state, platform::Platform &platform);
void checkMainClass(core::LaunchState &state, platform::Platform &platform);
void logMainClass(core::LaunchState &state, platform::Platform &platform);

} // namespace command
