#include "tools/bundle_inspect/argument_sources.hpp"

#include "core/info_keys.hpp"
#include "core/info_values.hpp"
#include "core/text.hpp"

#include <map>

namespace inspect {

namespace {

std::size_t textListSize(const platform::Dictionary &info, const std::string &key) {
    try {
        return core::infoTextList(info, key).value_or(std::vector<std::string>{}).size();
    } catch (const std::exception &) {
        return 0;
    }
}

// The key under which the user's defaults hold the overrides, as the launcher forms it.
std::string overridesKey(const std::string &identifier) {
    return "/" + core::replaceAll(identifier, ".", "/") + "/";
}

// For each default option, in the order the launcher yields them, where it comes from.
// The merge is the launcher's: an override of an existing key keeps its place, a new
// key is added at the end, and an override that is not a text is passed over.
std::vector<std::string> defaultOptionDetails(const core::LaunchState &state,
                                              platform::Platform &platform,
                                              std::vector<std::string> &problems) {
    std::optional<platform::Dictionary> defaults;
    try {
        defaults = core::infoTextDictionary(state.info, core::info_key::JVMDefaultOptions);
    } catch (const std::exception &) {
    }
    if (!defaults)
        return {};
    platform::Dictionary merged = *defaults;
    std::map<std::string, std::string> details;
    for (const auto &[key, value] : merged.entries())
        details[key] = "JVMDefaultOptions key " + key;

    std::optional<std::string> identifier = platform.bundleIdentifier();
    if (!identifier) {
        problems.push_back("The bundle has no CFBundleIdentifier text, so the user's defaults "
                           "for JVMDefaultOptions are not read.");
    } else {
        const std::string outer = overridesKey(*identifier);
        std::optional<platform::Dictionary> stored = platform.userDefaultsDictionary(outer);
        const platform::Value *inner = stored ? stored->find("JVMOptions/") : nullptr;
        if (inner && !inner->asDictionary()) {
            problems.push_back("The user's defaults hold " + outer + "JVMOptions/ as " +
                               platform::kindName(*inner) +
                               ", not a dictionary; the launcher passes it over.");
        } else if (inner) {
            for (const auto &[key, value] : inner->asDictionary()->entries()) {
                const std::string where = outer + "JVMOptions/" + key;
                if (!value.asString()) {
                    problems.push_back("The user's defaults hold " + where + " as " +
                                       platform::kindName(value) +
                                       ", not a text; the launcher passes it over.");
                    continue;
                }
                if (const platform::Value *bundleValue = defaults->find(key))
                    details[key] = "JVMDefaultOptions key " + key +
                                   ", replaced by the user's defaults (" + where +
                                   "); the bundle's value is '" + *bundleValue->asString() + "'";
                else
                    details[key] = "added by the user's defaults (" + where + ")";
                merged.set(key, value);
            }
        }
    }
    std::vector<std::string> ordered;
    for (const auto &entry : merged.entries())
        ordered.push_back(details[entry.first]);
    return ordered;
}

std::string classPathForm(const core::LaunchState &state) {
    if (state.jarLauncher)
        return "class path from JVMJARLauncher";
    if (state.info.contains(core::info_key::JVMClassPath))
        return "class path from JVMClassPath";
    return "class path: Contents/Java/Classes and the jars in Contents/Java";
}

std::string substituted(const std::string &detail, const std::string &text,
                        const std::string &raw) {
    if (text == raw)
        return detail;
    return detail + "; written as '" + raw + "'";
}

} // namespace

std::vector<ArgumentEntry> labelArguments(const core::LaunchState &state,
                                          platform::Platform &platform,
                                          std::vector<std::string> &problems) {
    // The entries JLI_Launch receives: argc of them (the vector itself ends in a null).
    const std::vector<char *> argv(state.argumentVector.begin(),
                                   state.argumentVector.begin() + state.argumentCount());
    std::vector<ArgumentEntry> entries;
    auto text = [&argv](std::size_t i) { return core::orNull(argv[i]); };
    auto add = [&entries](std::string entry, std::string source, std::string detail) {
        entries.push_back({std::move(entry), std::move(source), std::move(detail)});
    };

    const std::size_t fixed = 1 + state.systemArguments.size() + state.options.size() +
                              state.defaultOptions.size() + state.arguments.size() +
                              state.programArguments.size();
    if (argv.size() < fixed) {
        for (std::size_t i = 0; i < argv.size(); ++i)
            add(text(i), "unknown", "");
        return entries;
    }

    std::size_t i = 0;
    add(text(i++), "command name", "");
    for (std::size_t k = 0; k < state.systemArguments.size(); ++k, ++i) {
        std::string entry = text(i);
        std::string detail = k == 0                                    ? "library path"
                             : entry.starts_with("-Djava.class.path=") ? classPathForm(state)
                                                                       : "launch context";
        add(entry, "system property", detail);
    }
    const std::size_t bundleOptions = textListSize(state.info, core::info_key::JVMOptions);
    for (std::size_t k = 0; k < state.options.size(); ++k, ++i) {
        std::string detail = k < bundleOptions ? "JVMOptions" : "JNLP mode";
        add(text(i), "option", substituted(detail, text(i), state.options[k]));
    }
    std::vector<std::string> defaultDetails = defaultOptionDetails(state, platform, problems);
    for (std::size_t k = 0; k < state.defaultOptions.size(); ++k, ++i) {
        std::string detail = defaultDetails.size() == state.defaultOptions.size()
                                 ? defaultDetails[k]
                                 : "JVMDefaultOptions";
        add(text(i), "default option", substituted(detail, text(i), state.defaultOptions[k]));
    }
    const std::size_t mainEntries = argv.size() - fixed;
    for (std::size_t k = 0; k < mainEntries; ++k, ++i) {
        std::string detail;
        if (state.mainClassName)
            detail = state.jnlpMode ? "JNLP mode: the runtime's JNLP launcher class"
                                    : "JVMMainClassName";
        else
            detail = "JVMJARLauncher without JVMMainClassName: the JVM starts the Main-Class "
                     "of the jar's manifest";
        add(text(i), "main class", detail);
    }
    const std::size_t bundleArguments = textListSize(state.info, core::info_key::JVMArguments);
    for (std::size_t k = 0; k < state.arguments.size(); ++k, ++i) {
        std::string detail =
            k < bundleArguments ? "JVMArguments" : "JNLP mode: the JNLP file's copy";
        add(text(i), "argument", substituted(detail, text(i), state.arguments[k]));
    }
    for (std::size_t k = 0; k < state.programArguments.size(); ++k, ++i)
        add(text(i), "program argument", "");
    return entries;
}

} // namespace inspect
