// The main-class step in JNLP mode: the runtime's JNLP launcher class, its fixed options and a
// private temporary copy of the bundle's JNLP file.
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"

#include <optional>
#include <string>

namespace command {

void applyJnlpMode(core::LaunchState &state, platform::Platform &platform);

// Reserves a new uniquely named "jnlpFile.XXXXXX.jnlp" in the user's temporary
// folder; absent (after its log line) when none can be made.
std::optional<std::string> tmpFile(platform::Platform &platform);

} // namespace command
