// The first steps of a launch: the bundle's configuration, the debug flag and opening
// line, the working directory and the privileged relaunch.
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"

#include <string>

namespace launcher {

void readBundleConfiguration(core::LaunchState &state, platform::Platform &platform);
void readDebugFlag(core::LaunchState &state, platform::Platform &platform);
void changeWorkingDirectory(core::LaunchState &state, platform::Platform &platform);
// True when the launcher started itself again with administrator privileges; the
// launch then ends here.
bool relaunchPrivileged(core::LaunchState &state, platform::Platform &platform);

// The standardized form of a path; used for log lines only.
inline std::string convertRelativeFilePath(platform::Platform &platform, const std::string &path) {
    return platform.standardizePath(path);
}

// The word for /bin/sh that stands for exactly `text`, whatever it holds.
std::string shellQuote(const std::string &text);
// An AppleScript string literal (with its quotes) whose value is exactly `text`.
std::string appleScriptStringLiteral(const std::string &text);
// The AppleScript that starts the executable at `commandName` with administrator
// privileges, in the background, its outputs sent to /dev/null.
std::string privilegedRelaunchScript(const std::string &commandName);

} // namespace launcher
