// The last steps before the argument vector: the working copy of the program arguments with the
// optional process-serial-number filter, and "$APP_ROOT" expanded in the environment.
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"

#include <string>

namespace command {

// "^-psn_\d_\d+$"
bool isPsnArgument(const std::string &argument);

void filterProgramArguments(core::LaunchState &state, platform::Platform &platform);
void expandEnvironment(core::LaunchState &state, platform::Platform &platform);

} // namespace command
