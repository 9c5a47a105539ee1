#include "launcher/bundle_configuration.hpp"

#include "core/debug_log.hpp"
#include "core/info_values.hpp"
#include "core/text.hpp"
#include "formats/info_keys.hpp"
#include "formats/path_placeholders.hpp"
#include "launcher/entry.hpp"
#include "sys/restrict_false_positive.hpp"

namespace launcher {

void readBundleConfiguration(core::LaunchState &state, platform::Platform &platform) {
    state.info = platform.infoDictionary();
    state.bundlePath = platform.bundlePath();
}

void readDebugFlag(core::LaunchState &state, platform::Platform &platform) {
    state.isDebugging = core::infoBoolean(state.info, formats::info_key::JVMDebug);
    if (state.isDebugging) {
        // Four line breaks: the tag ends its own line and three empty lines follow. The
        // name only shows here, so a value of another kind is shown as it is rather
        // than stopping a launch that would go on without debugging.
        core::debugLog(
            platform, core::kLaunchTag,
            "\n\n\n\nLoading Application '" +
                core::orNull(core::infoDescription(state.info, formats::info_key::CFBundleName)) +
                "'");
    }
}

void changeWorkingDirectory(core::LaunchState &state, platform::Platform &platform) {
    if (auto configured = core::infoText(state.info, formats::info_key::WorkingDirectory))
        state.workingDirectory = formats::expandAppRoot(*configured, state.bundlePath);
    else
        state.workingDirectory = platform.homeDirectory();
    core::debugLogIf(state.isDebugging, platform, core::kLaunchTag,
                     "Working Directory: '" +
                         convertRelativeFilePath(platform, state.workingDirectory) + "'");
    // The text as configured, not its standardized form: a leading tilde stays, and a
    // relative path is taken from the directory the process started in. A failure, or
    // a user without a home folder, leaves the current directory as it was, silently.
    if (!state.workingDirectory.empty())
        platform.changeDirectory(state.workingDirectory);
}

std::string shellQuote(const std::string &text) {
    // Inside single quotes /bin/sh interprets nothing; a single quote itself is
    // closed, escaped and reopened.
    // GCC 12 at -O3 reports a false -Wrestrict here (restrict_false_positive.hpp).
    BL_RESTRICT_FALSE_POSITIVE_BEGIN
    return "'" + formats::replaceAll(text, "'", "'\\''") + "'";
    BL_RESTRICT_FALSE_POSITIVE_END
}

std::string appleScriptStringLiteral(const std::string &text) {
    std::string literal = "\"";
    for (char c : text) {
        switch (c) {
        case '\\':
            literal += "\\\\";
            break;
        case '"':
            literal += "\\\"";
            break;
        case '\n':
            literal += "\\n";
            break;
        case '\r':
            literal += "\\r";
            break;
        case '\t':
            literal += "\\t";
            break;
        default:
            literal += c;
        }
    }
    return literal + "\"";
}

std::string privilegedRelaunchScript(const std::string &commandName) {
    std::string shellCommand = shellQuote(commandName) + " > /dev/null 2>&1 &";
    return "do shell script " + appleScriptStringLiteral(shellCommand) +
           " with administrator privileges";
}

bool relaunchPrivileged(core::LaunchState &state, platform::Platform &platform) {
    // Only the key's presence counts: false, 0 or an empty text ask for it as well.
    if (!state.info.contains(formats::info_key::JVMRunPrivileged) || platform.userId() == 0)
        return false;
    // A later run of main in this process (a runtime running it again) comes after a
    // relaunch that was refused or failed: the user is not asked a second time.
    if (launchCount > 0)
        return false;
    // The command name's bytes go in as they are: the quoting holds for any bytes, so
    // a name that is not ASCII needs no special case. A relative command name would be
    // taken from the privileged shell's own folder (the working directory has changed
    // by now, too), so such a name is replaced by the executable's absolute path.
    std::string command = state.commandName ? state.commandName : "";
    if (command.empty() || command[0] != '/')
        command = platform.executablePath();
    std::string script = privilegedRelaunchScript(command);
    core::debugLogIf(state.isDebugging, platform, core::kLaunchTag, "script: " + script);
    // A refused or failed relaunch is silent: the launch goes on without privileges.
    bool relaunched = false;
    platform.runOnMainThread([&] { relaunched = platform.runAppleScript(script); });
    return relaunched;
}

} // namespace launcher
