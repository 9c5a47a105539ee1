#include "formats/apple_script_parser.hpp"
#include "platform/posix/posix_platform.hpp"
#include "sys/child_process.hpp"
#include "sys/executable_search.hpp"

#include <algorithm>
#include <exception>

namespace platform::posix {

namespace {

// What a desktop program needs to reach the user's display and session: pkexec starts
// its program with a minimal environment of its own, which holds none of these.
constexpr const char *kDisplayVariables[] = {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY",
                                             "XDG_RUNTIME_DIR"};

} // namespace

// Runs the privileged `do shell script` form through pkexec, which asks for an
// administrator's consent and then runs the command as root. pkexec exits 126 when the
// user dismisses its dialog and 127 when the user is not authorised; only the
// command's own success counts as a result. The display variables that are set are
// handed on through env, each NAME=value its own argument, so no shell reads them.
bool PosixPlatform::runAppleScript(const std::string &source) {
    std::optional<std::string> command = formats::privilegedShellCommand(source);
    if (!command)
        return false;
    std::optional<std::string> pkexec = sys::findExecutableOnPath("pkexec");
    if (!pkexec)
        return false;
    try {
        sys::ChildRequest request;
        request.arguments = {*pkexec};
        const auto variables = environment();
        for (const char *name : kDisplayVariables) {
            const auto set = std::find_if(variables.begin(), variables.end(),
                                          [name](const auto &v) { return v.first == name; });
            if (set == variables.end())
                continue;
            if (request.arguments.size() == 1)
                request.arguments.emplace_back("/usr/bin/env");
            request.arguments.push_back(set->first + "=" + set->second);
        }
        request.arguments.insert(request.arguments.end(), {"/bin/sh", "-c", *command});
        request.standardInput = sys::ChildInput::ClosedPipe;
        return sys::runChild(request).exitStatus == 0;
    } catch (const std::exception &) {
        // A script that cannot be run is a failed script, like any other failure.
        return false;
    }
}

} // namespace platform::posix
