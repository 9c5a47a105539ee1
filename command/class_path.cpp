#include "command/class_path.hpp"

#include "core/debug_log.hpp"
#include "core/failure_text.hpp"
#include "core/info_values.hpp"
#include "core/launch_error.hpp"
#include "formats/info_keys.hpp"
#include "formats/path_placeholders.hpp"
#include "sys/path_text.hpp"

#include <algorithm>
#include <string_view>

namespace command {

namespace {

constexpr std::string_view kClassPathProperty = "-Djava.class.path=";

// Appends one element to the class path being collected; in JNLP mode there is none,
// and the append does nothing. An empty element never goes on: the JVM reads it as its
// working directory (the user's home by default), whose classes would then run ahead
// of the application's own.
void appendToClassPath(core::LaunchState &state, const std::string &element) {
    if (!state.classPath || element.empty())
        return;
    if (state.classPath->size() > kClassPathProperty.size())
        *state.classPath += ":";
    *state.classPath += element;
}

// An entry may hold several elements joined by ":"; each goes on by itself, so an empty
// one (a leading, trailing or doubled ":") is left out too.
void appendExplicitClassPath(core::LaunchState &state, const std::vector<std::string> &entries) {
    for (const std::string &entry : entries)
        for (const std::string &element :
             sys::classPathElements(formats::expandAppRoot(entry, state.bundlePath)))
            appendToClassPath(state, element);
}

void appendScannedClassPath(core::LaunchState &state, platform::Platform &platform) {
    appendToClassPath(state, state.javaDirectory + "/Classes");
    // The folder must be listable even when no class path is collected (JNLP mode).
    auto names = platform.directoryContents(state.javaDirectory);
    if (!names)
        throw core::LaunchError(
            core::kJavaLaunchError,
            core::failureText(platform, formats::failure_key::JavaDirectoryNotFound));
    // In name order: a listing's own order differs between file systems, and which of
    // two jars holding the same class wins must not change from machine to machine.
    // The suffix test is case-sensitive and the kind of the entry is not looked at, so
    // a folder named x.jar counts as well.
    std::sort(names->begin(), names->end());
    for (const auto &name : *names)
        if (name.ends_with(".jar"))
            appendToClassPath(state, sys::appendPathComponent(state.javaDirectory, name));
}

} // namespace

void startClassPath(core::LaunchState &state, platform::Platform &platform) {
    // The class path separator is ":", so a bundle path holding one cannot be put on
    // the class path or the library path.
    if (state.bundlePath.find(':') != std::string::npos)
        throw core::LaunchError(
            core::kJavaLaunchError,
            core::failureText(platform, formats::failure_key::BundlePathContainsColon));
    if (state.isDebugging)
        platform.log("Main Bundle Path: '" + state.bundlePath + "'");

    state.javaDirectory = state.bundlePath + "/Contents/Java";
    state.systemArguments.clear();
    state.classPath = std::string(kClassPathProperty);
    state.systemArguments.push_back({"-Djava.library.path=" + state.bundlePath + "/Contents/MacOS",
                                     {"system property", "library path", std::nullopt}});
}

void assembleClassPath(core::LaunchState &state, platform::Platform &platform) {
    std::string form = "class path: Contents/Java/Classes and the jars in Contents/Java";
    if (state.jarLauncher) {
        form = "class path from JVMJARLauncher";
        // The jar alone: no empty element before it, which would put the working
        // directory ahead of the jar when JVMMainClassName names the class to start.
        appendToClassPath(state, sys::appendPathComponent(state.javaDirectory, *state.jarLauncher));
    } else if (auto entries = core::infoTextList(state.info, formats::info_key::JVMClassPath)) {
        form = "class path from JVMClassPath";
        appendExplicitClassPath(state, *entries);
    } else {
        appendScannedClassPath(state, platform);
    }
    if (state.classPath)
        state.systemArguments.push_back(
            {*state.classPath, {"system property", form, std::nullopt}});
}

} // namespace command
