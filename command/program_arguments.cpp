#include "command/program_arguments.hpp"

#include "core/info_values.hpp"
#include "formats/info_keys.hpp"
#include "formats/path_placeholders.hpp"

#include <algorithm>

namespace command {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool isPsnArgument(const std::string &argument) {
    // "-psn_", exactly one digit, "_", one or more digits, nothing else.
    const std::string prefix = "-psn_";
    if (argument.size() < prefix.size() + 3 || argument.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::size_t at = prefix.size();
    if (!isAsciiDigit(argument[at]) || argument[at + 1] != '_')
        return false;
    return std::all_of(argument.begin() + static_cast<std::ptrdiff_t>(at + 2), argument.end(),
                       isAsciiDigit);
}

void filterProgramArguments(core::LaunchState &state, platform::Platform &) {
    // The same pointers as the captured arguments: neither the strings nor the
    // captured vector are copied or changed.
    state.programArguments.clear();
    for (int i = 0; state.progargv && i < state.progargc; ++i)
        state.programArguments.push_back(state.progargv[i]);

    // The process serial number the system adds when it opens an application from
    // the Finder means nothing to the Java application.
    if (core::infoBoolean(state.info, formats::info_key::IgnorePSN))
        std::erase_if(state.programArguments,
                      [](const char *argument) { return isPsnArgument(argument); });
}

void expandEnvironment(core::LaunchState &state, platform::Platform &platform) {
    // The table is read once: the changes below do not alter the walk.
    for (const auto &[name, value] : platform.environment()) {
        std::string expanded = formats::expandAppRoot(value, state.bundlePath);
        if (expanded != value)
            platform.setEnvironment(name, expanded);
    }
}

} // namespace command
