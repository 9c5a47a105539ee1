#include "launcher/launch.hpp"

#include "command/class_path.hpp"
#include "command/jnlp_mode.hpp"
#include "command/options.hpp"
#include "command/program_arguments.hpp"
#include "command/system_properties.hpp"
#include "launcher/argument_vector.hpp"
#include "launcher/bundle_configuration.hpp"
#include "runtime/runtime_selection.hpp"

namespace launcher {

bool prepareLaunch(core::LaunchState &state, platform::Platform &platform) {
    readBundleConfiguration(state, platform); // 1
    readDebugFlag(state, platform);           // 2
    changeWorkingDirectory(state, platform);  // 3
    if (relaunchPrivileged(state, platform))  // 4
        return false;
    runtime::selectAndLoadRuntime(state, platform);      // 5
    command::startClassPath(state, platform);            // 6
    command::readOptions(state, platform);               // 7
    command::readArgumentsAndMainClass(state, platform); // 8
    if (state.jnlpMode)                                  // 9
        command::applyJnlpMode(state, platform);
    else
        command::checkMainClass(state, platform);
    command::logMainClass(state, platform);               // 10
    command::assembleClassPath(state, platform);          // 11
    command::addLaunchContextProperties(state, platform); // 12
    command::filterProgramArguments(state, platform);     // 13
    command::expandEnvironment(state, platform);          // 14
    buildArgumentVector(state, platform);                 // 15
    return true;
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
