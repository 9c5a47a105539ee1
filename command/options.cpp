#include "command/options.hpp"

#include "launcher/debug_log.hpp"
#include "launcher/info_values.hpp"
#include "launcher/launch_error.hpp"
#include "launcher/text.hpp"

namespace command {

namespace {

// The user's overrides of the default options live in the application's defaults
// under "/<identifier with dots as slashes>/", in the dictionary "JVMOptions/" -- the
// shape java.util.prefs gives the node /<identifier path>/JVMOptions.
std::string overridesKey(const std::string &bundleIdentifier) {
    return "/" + launcher::replaceAll(bundleIdentifier, ".", "/") + "/";
}

// Lays the user's overrides over the bundle's default options: an existing key takes
// the user's value, a new key is added, nothing is removed. The overrides are the
// user's own data, so an entry that is not a text is passed over rather than stopping
// the launch.
void applyUserOverrides(platform::Dictionary &merged, platform::Platform &platform) {
    auto identifier = platform.bundleIdentifier();
    if (!identifier)
        return;
    auto stored = platform.userDefaultsDictionary(overridesKey(*identifier));
    if (!stored)
        return;
    const platform::Value *inner = stored->find("JVMOptions/");
    if (!inner || !inner->asDictionary())
        return;
    for (const auto &[key, value] : inner->asDictionary()->entries())
        if (value.asString())
            merged.set(key, value);
}

} // namespace

void readOptions(launcher::LaunchState &state, platform::Platform &platform) {
    state.options =
        launcher::infoTextList(state.info, "JVMOptions").value_or(std::vector<std::string>{});

    state.defaultOptions.clear();
    auto defaults = launcher::infoTextDictionary(state.info, "JVMDefaultOptions");
    if (!defaults)
        return; // without the bundle's defaults the user's are not read at all
    platform::Dictionary merged = *defaults;
    applyUserOverrides(merged, platform);
    for (const auto &entry : merged.entries())
        state.defaultOptions.push_back(*entry.second.asString());
}

void readArgumentsAndMainClass(launcher::LaunchState &state, platform::Platform &) {
    state.arguments =
        launcher::infoTextList(state.info, "JVMArguments").value_or(std::vector<std::string>{});
    state.jarLauncher = launcher::infoText(state.info, "JVMJARLauncher");
    state.mainClassName = launcher::infoText(state.info, "JVMMainClassName");
}

void checkMainClass(launcher::LaunchState &state, platform::Platform &platform) {
    if (!state.mainClassName && !state.jarLauncher)
        throw launcher::LaunchError(launcher::kJavaLaunchError,
                                    platform.localizedString("MainClassNameRequired"));
}

void logMainClass(launcher::LaunchState &state, platform::Platform &platform) {
    launcher::debugLogIf(state.isDebugging, platform, launcher::kLaunchTag,
                         "Main Class Name: '" + launcher::orNull(state.mainClassName) + "'");
}

} // namespace command
