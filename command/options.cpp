#include "command/options.hpp"

#include "command/startup_cache.hpp"
#include "core/debug_log.hpp"
#include "core/failure_text.hpp"
#include "core/info_values.hpp"
#include "core/launch_error.hpp"
#include "core/text.hpp"
#include "formats/info_keys.hpp"
#include "formats/jvm_options_variable.hpp"
#include "formats/path_placeholders.hpp"
#include "sys/restrict_false_positive.hpp"

#include <map>

namespace command {

namespace {

// The user's overrides of the default options live in the application's defaults
// under "/<identifier with dots as slashes>/", in the dictionary "JVMOptions/" -- the
// shape java.util.prefs gives the node /<identifier path>/JVMOptions.
std::string overridesKey(const std::string &bundleIdentifier) {
    // GCC 12 at -O3 reports a false -Wrestrict here (restrict_false_positive.hpp).
    BL_RESTRICT_FALSE_POSITIVE_BEGIN
    return "/" + formats::replaceAll(bundleIdentifier, ".", "/") + "/";
    BL_RESTRICT_FALSE_POSITIVE_END
}

// Lays the user's overrides over the bundle's default options: an existing key takes
// the user's value, a new key is added, nothing is removed. The overrides are the
// user's own data, so an entry that is not a text is passed over rather than stopping
// the launch. `details` says, for each key, where its option comes from.
void applyUserOverrides(const core::LaunchState &state, formats::Dictionary &merged,
                        std::map<std::string, std::string> &details, platform::Platform &platform) {
    auto identifier = platform.bundleIdentifier();
    if (!identifier)
        return;
    const std::string outer = overridesKey(*identifier);
    auto stored =
        platform.userDefaultsDictionary(outer, jvmOptionsInTheJvmsOrder(state, merged, platform));
    if (!stored)
        return;
    const formats::Value *inner = stored->find("JVMOptions/");
    if (!inner || !inner->asDictionary())
        return;
    for (const auto &[key, value] : inner->asDictionary()->entries()) {
        if (!value.asString())
            continue;
        const std::string where = outer + "JVMOptions/" + key;
        if (const formats::Value *bundled = merged.find(key))
            details[key] = "JVMDefaultOptions key " + key + ", replaced by the user's defaults (" +
                           where + "); the bundle's value is '" + *bundled->asString() + "'";
        else
            details[key] = "added by the user's defaults (" + where + ")";
        merged.set(key, value);
    }
}

// The entries of a text list of the Info.plist, each with the key as its source; an
// absent key gives no entries.
std::vector<core::Entry> infoEntries(const formats::Dictionary &info, const char *key,
                                     const char *kind) {
    std::vector<core::Entry> entries;
    for (std::string &text : core::infoTextList(info, key).value_or(std::vector<std::string>{}))
        entries.push_back({std::move(text), {kind, key, std::nullopt}});
    return entries;
}

// The options a JVM options variable of the environment holds, as the JVM will read
// it; none when it is unset or cannot be read.
std::vector<std::string>
variableOptions(const core::LaunchState &state,
                const std::vector<std::pair<std::string, std::string>> &environment,
                const char *name) {
    for (const auto &[variable, value] : environment)
        if (variable == name)
            return formats::splitJvmOptionsVariable(formats::expandAppRoot(value, state.bundlePath))
                .value_or(std::vector<std::string>{});
    return {};
}

// The bundle's default options with the user's overrides laid over them.
std::vector<core::Entry> defaultOptionsOf(const core::LaunchState &state,
                                          platform::Platform &platform) {
    std::vector<core::Entry> options;
    auto defaults = core::infoTextDictionary(state.info, formats::info_key::JVMDefaultOptions);
    if (!defaults)
        return options; // without the bundle's defaults the user's are not read at all
    formats::Dictionary merged = *defaults;
    std::map<std::string, std::string> details;
    for (const auto &entry : merged.entries())
        details[entry.first] = "JVMDefaultOptions key " + entry.first;
    applyUserOverrides(state, merged, details, platform);
    for (const auto &entry : merged.entries())
        options.push_back(
            {*entry.second.asString(), {"default option", details[entry.first], std::nullopt}});
    return options;
}

} // namespace

std::vector<std::string> jvmOptionsInTheJvmsOrder(const core::LaunchState &state,
                                                  const formats::Dictionary &defaultOptions,
                                                  platform::Platform &platform) {
    const auto environment = platform.environment();
    std::vector<std::string> options = variableOptions(state, environment, "JAVA_TOOL_OPTIONS");
    for (const core::Entry &option : state.options)
        options.push_back(
            formats::expandOption(option.text, state.bundlePath, state.runtimePath.value_or("")));
    for (const auto &entry : defaultOptions.entries())
        if (const std::string *text = entry.second.asString())
            options.push_back(formats::expandAppRoot(*text, state.bundlePath));
    for (std::string &option : variableOptions(state, environment, "_JAVA_OPTIONS"))
        options.push_back(std::move(option));
    return options;
}

void readOptions(core::LaunchState &state, platform::Platform &platform) {
    state.options = infoEntries(state.info, formats::info_key::JVMOptions, "option");
    state.defaultOptions = defaultOptionsOf(state, platform);
    leaveOutUnusableStartupCache(state, platform);
}

void readArgumentsAndMainClass(core::LaunchState &state, platform::Platform &) {
    state.arguments = infoEntries(state.info, formats::info_key::JVMArguments, "argument");
    state.jarLauncher = core::infoText(state.info, formats::info_key::JVMJARLauncher);
    state.mainClass.reset();
    if (auto name = core::infoText(state.info, formats::info_key::JVMMainClassName))
        state.mainClass =
            core::Entry{std::move(*name), {"main class", "JVMMainClassName", std::nullopt}};
}

void checkMainClass(core::LaunchState &state, platform::Platform &platform) {
    if (!state.mainClass && !state.jarLauncher)
        throw core::LaunchError(
            core::kJavaLaunchError,
            core::failureText(platform, formats::failure_key::MainClassNameRequired));
}

void logMainClass(core::LaunchState &state, platform::Platform &platform) {
    core::debugLogIf(state.isDebugging, platform, core::kLaunchTag,
                     "Main Class Name: '" +
                         core::orNull(state.mainClass ? state.mainClass->text.c_str() : nullptr) +
                         "'");
}

} // namespace command
