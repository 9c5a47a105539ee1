// Where each entry of the JVM's argument vector comes from: the command name, a
// system property, an option, a default option (and whether the user's defaults
// replaced or added it), the main class, an argument or a program argument.
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"
#include "tools/bundle_inspect/report.hpp"

#include <string>
#include <vector>

namespace inspect {

// The entries of the vector the launch state holds, labelled. `problems` receives
// what is wrong with the user's defaults.
std::vector<ArgumentEntry> labelArguments(const core::LaunchState &state,
                                          platform::Platform &platform,
                                          std::vector<std::string> &problems);

} // namespace inspect
