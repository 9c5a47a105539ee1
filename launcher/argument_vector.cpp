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
    std::vector<core::Entry> &entries = state.argumentEntries;
    argv.clear();
    entries.clear();
    const std::size_t count = state.systemArguments.size() + state.options.size() +
                              state.defaultOptions.size() + state.arguments.size() +
                              state.programArguments.size() + 3;
    argv.reserve(count);
    entries.reserve(count);
    const auto add = [&](char *entry, core::EntrySource source) {
        argv.push_back(entry);
        entries.push_back({core::orNull(entry), std::move(source)});
    };

    add(state.commandName, {"command name", "", std::nullopt});
    for (const core::Entry &entry : state.systemArguments)
        add(keep(state, entry.text), entry.source);
    for (const core::Entry &entry : state.options) {
        std::string option =
            formats::expandOption(entry.text, state.bundlePath, state.runtimePath.value_or(""));
        core::debugLogIf(state.isDebugging, platform, core::kLaunchTag, "Option: " + option);
        add(keep(state, option), substituted(entry.source, entry.text, option));
    }
    for (const core::Entry &entry : state.defaultOptions) {
        std::string option = formats::expandAppRoot(entry.text, state.bundlePath);
        core::debugLogIf(state.isDebugging, platform, core::kLaunchTag, "DefaultOption: " + option);
        add(keep(state, option), substituted(entry.source, entry.text, option));
    }
    if (state.mainClass) {
        add(keep(state, state.mainClass->text), state.mainClass->source);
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
    for (const core::Entry &entry : state.arguments) {
        std::string argument = formats::expandAppRoot(entry.text, state.bundlePath);
        add(keep(state, argument), substituted(entry.source, entry.text, argument));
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
