// On Linux, libjli may execute the launcher again (/proc/self/exe, same process id)
// with the JVM's argument vector as argv, after it has set LD_LIBRARY_PATH. That run
// must not wrap the vector a second time: it hands it to JLI_Launch unchanged, on the
// runtime the first run loaded. The first run leaves a mark in the environment just
// before the call; the mark names the process id, so another program started by the
// application (with a new process id) never takes it for its own.
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"

#include <optional>

namespace launcher {

inline constexpr const char *kReexecProcessMark = "BUNDLE_LAUNCHER_JLI_PID";
inline constexpr const char *kReexecLibraryMark = "BUNDLE_LAUNCHER_JLI_LIBRARY";
inline constexpr const char *kReexecAppClassPathMark = "BUNDLE_LAUNCHER_JLI_APPCLASSPATH";

void markForReexecution(const core::LaunchState &state, platform::Platform &platform);

// When this process is such a re-execution: removes the mark, loads the runtime again
// and calls JLI_Launch with argv as it is. Returns JLI_Launch's result, or absent when
// this is an ordinary start. Throws when the runtime cannot be loaded again.
std::optional<int> resumeReexecution(int argc, char **argv, platform::Platform &platform);

} // namespace launcher
