// Where each entry of the JVM's argument vector comes from: the command name, a
// system property, an option, a default option (and whether the user's defaults
// replaced or added it), the main class, an argument or a program argument, as the
// launch's own steps recorded it with each entry.
#pragma once

#include "core/launch_state.hpp"
#include "tools/bundle_inspect/report.hpp"

#include <vector>

namespace inspect {

// The entries of the vector the launch state holds, labelled.
std::vector<ArgumentEntry> labelArguments(const core::LaunchState &state);

} // namespace inspect
