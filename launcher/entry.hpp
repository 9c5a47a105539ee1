// The process entry: what main does, with the platform handed in so that tests can
// run it too.
#pragma once

#include "platform/platform.hpp"

namespace launcher {

// The process-wide values: how often JLI_Launch has been reached, and the program
// arguments captured by the first run of main.
extern int launchCount;
extern int progargc;
extern char **progargv;

// Captures the program arguments, runs the launch, and turns any failure into a
// critical alert. Returns the exit status: JLI_Launch's result, 0 after a privileged
// relaunch, or 1 after an alert.
int runMain(int argc, char **argv, platform::Platform &platform);

} // namespace launcher
