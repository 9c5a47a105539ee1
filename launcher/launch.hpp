// The launch: the ordered steps that turn a bundle into a running JVM.
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"

#include <functional>

namespace launcher {

// A step of the launch: it reads what earlier steps left in the state and adds its own.
using Step = void (*)(core::LaunchState &state, platform::Platform &platform);

// 0 after a successful privileged relaunch, otherwise JLI_Launch's result. A step
// that cannot go on throws; launch catches nothing.
int launch(char *commandName, int progargc, char **progargv, platform::Platform &platform);

// Called with each step just before it runs.
using StepObserver = std::function<void(Step)>;

// Every step up to the JLI_Launch call, which is then ready in the
// state. False when the privileged relaunch succeeded and the launch ends there.
// Tools that show what a bundle would launch run exactly this sequence, and can tell
// by `beforeStep` which step did what.
bool prepareLaunch(core::LaunchState &state, platform::Platform &platform,
                   const StepObserver &beforeStep = {});

// Runs the launch's own steps after the privileged relaunch from `first` to `last`, both
// included, in the order a launch runs them; for tests that start from a state the
// earlier steps would have left. Throws std::logic_error when the two are not such a
// range.
void runLaunchSteps(core::LaunchState &state, platform::Platform &platform, Step first, Step last);

} // namespace launcher
