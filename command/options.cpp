#include "command/options.hpp"

#include "core/debug_log.hpp"
#include "core/info_keys.hpp"
#include "core/info_values.hpp"
#include "core/launch_error.hpp"
#include "core/text.hpp"
#include "platform/restrict_false_positive.hpp"

namespace command {

namespace {

// The user's overrides of the default options live in the application's defaults
// under "/<identifier with dots as slashes>/", in the dictionary "JVMOptions/" -- the
// shape java.util.prefs gives the node /<identifier path>/JVMOptions.
std::string overridesKey(const std::string &bundleIdentifier) {
    // GCC 12 at -O3 reports a false -Wrestrict here (restrict_false_positive.hpp).
    BL_RESTRICT_FALSE_POSITIVE_BEGIN
    return "/" + core::replaceAll(bundleIdentifier, ".", "/") + "/";
    BL_RESTRICT_FALSE_POSITIVE_END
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

void readOptions(core::LaunchState &state, platform::Platform &platform) {
    state.options = core::infoTextList(state.info, core::info_key::JVMOptions)
                        .value_or(std::vector<std::string>{});

    state.defaultOptions.clear();
    auto defaults = core::infoTextDictionary(state.info, core::info_key::JVMDefaultOptions);
    if (!defaults)
        return; // without the bundle's defaults the user's are not read at all
    platform::Dictionary merged = *defaults;
    applyUserOverrides(merged, platform);
    for (const auto &entry : merged.entries())
        state.defaultOptions.push_back(*entry.second.asString());
}

void readArgumentsAndMainClass(core::LaunchState &state, platform::Platform &) {
    state.arguments = core::infoTextList(state.info, core::info_key::JVMArguments)
                          .value_or(std::vector<std::string>{});
    state.jarLauncher = core::infoText(state.info, core::info_key::JVMJARLauncher);
    state.mainClassName = core::infoText(state.info, core::info_key::JVMMainClassName);
}

void checkMainClass(core::LaunchState &state, platform::Platform &platform) {
    if (!state.mainClassName && !state.jarLauncher)
        throw core::LaunchError(core::kJavaLaunchError,
                                platform.localizedString(core::failure_key::MainClassNameRequired));
}

void logMainClass(core::LaunchState &state, platform::Platform &platform) {
    core::debugLogIf(state.isDebugging, platform, core::kLaunchTag,
                     "Main Class Name: '" + core::orNull(state.mainClassName) + "'");
}

} // namespace command
