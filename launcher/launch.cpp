#include "launcher/launch.hpp"

#include "command/class_path.hpp"
#include "command/jnlp_mode.hpp"
#include "command/options.hpp"
#include "command/program_arguments.hpp"
#include "command/system_properties.hpp"
#include "launcher/argument_vector.hpp"
#include "launcher/bundle_configuration.hpp"
#include "runtime/runtime_selection.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace launcher {

namespace {

// JNLP mode puts in its own main class; otherwise one must be configured.
void applyJnlpModeOrCheckMainClass(core::LaunchState &state, platform::Platform &platform) {
    if (state.jnlpMode)
        command::applyJnlpMode(state, platform);
    else
        command::checkMainClass(state, platform);
}

// The steps before the privileged relaunch.
constexpr auto kConfigurationSteps = std::to_array<Step>({
    readBundleConfiguration,
    readDebugFlag,
    changeWorkingDirectory,
});

// The steps after it: everything up to the JLI_Launch call.
constexpr auto kLaunchSteps = std::to_array<Step>({
    runtime::selectAndLoadRuntime,
    command::startClassPath,
    command::readOptions,
    command::readArgumentsAndMainClass,
    applyJnlpModeOrCheckMainClass,
    command::logMainClass,
    command::assembleClassPath,
    command::addLaunchContextProperties,
    command::filterProgramArguments,
    command::expandEnvironment,
    buildArgumentVector,
});

} // namespace

bool prepareLaunch(core::LaunchState &state, platform::Platform &platform,
                   const StepObserver &beforeStep) {
    const auto run = [&](Step step) {
        if (beforeStep)
            beforeStep(step);
        step(state, platform);
    };
    for (Step step : kConfigurationSteps)
        run(step);
    if (relaunchPrivileged(state, platform)) // 4
        return false;
    for (Step step : kLaunchSteps)
        run(step);
    return true;
}

void runLaunchSteps(core::LaunchState &state, platform::Platform &platform, Step first, Step last) {
    const auto from = std::find(kLaunchSteps.begin(), kLaunchSteps.end(), first);
    const auto to = std::find(from, kLaunchSteps.end(), last);
    if (from == kLaunchSteps.end() || to == kLaunchSteps.end())
        throw std::logic_error("not a range of the launch's steps after the relaunch");
    for (auto step = from; step <= to; ++step)
        (*step)(state, platform);
}

int launch(char *commandName, int progargc, char **progargv, platform::Platform &platform) {
    core::LaunchState state;
    state.commandName = commandName;
    state.progargc = progargc;
    state.progargv = progargv;
    if (!prepareLaunch(state, platform))
        return 0;
    return invokeJLILaunch(state, platform); // 16
}

} // namespace launcher
