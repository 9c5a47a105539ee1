#include "launcher/argument_vector.hpp"

#include "core/debug_log.hpp"
#include "core/text.hpp"
#include "formats/path_placeholders.hpp"
#include "launcher/jli_call.hpp"
#include "launcher/reexec.hpp"
#include "sys/path_text.hpp"

namespace launcher {

namespace {

char *keep(core::LaunchState &state, std::string text) {
    state.vectorStorage.push_back(std::move(text));
    return state.vectorStorage.back().data();
}

// The source a step recorded for entry `index` of a list; a state filled by other
// means than the steps has none, and gets the list's kind alone.
core::EntrySource sourceOf(const std::vector<core::EntrySource> &sources, std::size_t index,
                           const char *kind) {
    return index < sources.size() ? sources[index] : core::EntrySource{kind, "", std::nullopt};
}

// The source with the entry as written, when substitution changed it.
core::EntrySource substituted(core::EntrySource source, const std::string &written,
                              const std::string &text) {
    if (written != text)
        source.written = written;
    return source;
}

} // namespace

void buildArgumentVector(core::LaunchState &state, platform::Platform &platform) {
    std::vector<char *> &argv = state.argumentVector;
    std::vector<core::EntrySource> &sources = state.argumentVectorSources;
    argv.clear();
    sources.clear();
    argv.reserve(state.systemArguments.size() + state.options.size() + state.defaultOptions.size() +
                 state.arguments.size() + state.programArguments.size() + 3);
    const auto add = [&](char *entry, core::EntrySource source) {
        argv.push_back(entry);
        sources.push_back(std::move(source));
    };

    add(state.commandName, {"command name", "", std::nullopt});
    for (std::size_t k = 0; k < state.systemArguments.size(); ++k)
        add(keep(state, state.systemArguments[k]),
            sourceOf(state.systemArgumentSources, k, "system property"));
    for (std::size_t k = 0; k < state.options.size(); ++k) {
        const std::string &entry = state.options[k];
        std::string option = formats::expandJvmRuntime(
            formats::expandAppRoot(entry, state.bundlePath), state.runtimePath.value_or(""));
        core::debugLogIf(state.isDebugging, platform, core::kLaunchTag, "Option: " + option);
        add(keep(state, option),
            substituted(sourceOf(state.optionSources, k, "option"), entry, option));
    }
    for (std::size_t k = 0; k < state.defaultOptions.size(); ++k) {
        const std::string &entry = state.defaultOptions[k];
        std::string option = formats::expandAppRoot(entry, state.bundlePath);
        core::debugLogIf(state.isDebugging, platform, core::kLaunchTag, "DefaultOption: " + option);
        add(keep(state, option),
            substituted(sourceOf(state.defaultOptionSources, k, "default option"), entry, option));
    }
    if (state.mainClassName) {
        core::EntrySource source = state.mainClassSource;
        source.kind = "main class";
        add(keep(state, *state.mainClassName), source);
    } else if (state.jarLauncher) {
        // A JAR launcher without a main class: the JVM starts the Main-Class named in
        // that jar's manifest.
        const core::EntrySource source{"main class",
                                       "JVMJARLauncher without JVMMainClassName: the JVM starts "
                                       "the Main-Class of the jar's manifest",
                                       std::nullopt};
        add(keep(state, "-jar"), source);
        add(keep(state, sys::appendPathComponent(state.javaDirectory, *state.jarLauncher)), source);
    }
    for (std::size_t k = 0; k < state.arguments.size(); ++k) {
        const std::string &entry = state.arguments[k];
        std::string argument = formats::expandAppRoot(entry, state.bundlePath);
        add(keep(state, argument),
            substituted(sourceOf(state.argumentSources, k, "argument"), entry, argument));
    }
    for (char *programArgument : state.programArguments)
        add(programArgument, {"program argument", "", std::nullopt});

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
