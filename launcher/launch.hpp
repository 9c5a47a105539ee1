// The launch: the ordered steps that turn a bundle into a running JVM.
#pragma once

#include "platform/platform.hpp"

namespace launcher {

// 0 after a successful privileged relaunch, otherwise JLI_Launch's result. A step
// that cannot go on throws; launch catches nothing.
int launch(char *commandName, int progargc, char **progargv, platform::Platform &platform);

} // namespace launcher
