#include "launcher/argument_vector.hpp"

#include "core/debug_log.hpp"
#include "core/text.hpp"
#include "launcher/jli_call.hpp"
#include "launcher/reexec.hpp"
#include "platform/path_text.hpp"

namespace launcher {

namespace {

char *keep(core::LaunchState &state, std::string text) {
    state.vectorStorage.push_back(std::move(text));
    return state.vectorStorage.back().data();
}

} // namespace

void buildArgumentVector(core::LaunchState &state, platform::Platform &platform) {
    std::vector<char *> &argv = state.argumentVector;
    argv.clear();
    argv.reserve(state.systemArguments.size() + state.options.size() + state.defaultOptions.size() +
                 state.arguments.size() + state.programArguments.size() + 3);

    argv.push_back(state.commandName);
    for (const auto &entry : state.systemArguments)
        argv.push_back(keep(state, entry));
    for (const auto &entry : state.options) {
        std::string option = core::replaceAll(core::expandAppRoot(entry, state.bundlePath),
                                              "$JVM_RUNTIME", state.runtimePath.value_or(""));
        core::debugLogIf(state.isDebugging, platform, core::kLaunchTag, "Option: " + option);
        argv.push_back(keep(state, std::move(option)));
    }
    for (const auto &entry : state.defaultOptions) {
        std::string option = core::expandAppRoot(entry, state.bundlePath);
        core::debugLogIf(state.isDebugging, platform, core::kLaunchTag, "DefaultOption: " + option);
        argv.push_back(keep(state, std::move(option)));
    }
    if (state.mainClassName) {
        argv.push_back(keep(state, *state.mainClassName));
    } else if (state.jarLauncher) {
        // A JAR launcher without a main class: the JVM starts the Main-Class named in
        // that jar's manifest.
        argv.push_back(keep(state, "-jar"));
        argv.push_back(
            keep(state, platform::appendPathComponent(state.javaDirectory, *state.jarLauncher)));
    }
    for (const auto &entry : state.arguments)
        argv.push_back(keep(state, core::expandAppRoot(entry, state.bundlePath)));
    for (char *programArgument : state.programArguments)
        argv.push_back(programArgument);

    if (state.isDebugging) {
        core::debugLog(platform, core::kLaunchTag, "Command line passed to application:");
        for (std::size_t i = 0; i < argv.size(); ++i)
            core::debugLog(platform, core::kLaunchTag,
                           "Arg " + std::to_string(i) + ": '" + core::orNull(argv[i]) + "'");
    }
    argv.push_back(nullptr);
}

int invokeJLILaunch(core::LaunchState &state, platform::Platform &platform) {
    markForReexecution(state, platform);
    return callJLILaunch(state.jliLaunch, state.argumentCount(), state.argumentVector.data(),
                         state.appClassPath ? state.appClassPath->c_str() : nullptr);
}

} // namespace launcher
