#include "formats/apple_script_parser.hpp"
#include "platform/posix/posix_platform.hpp"
#include "sys/child_process.hpp"
#include "sys/executable_search.hpp"

#include <exception>

namespace platform::posix {

// Runs the privileged `do shell script` form through pkexec, which asks for an
// administrator's consent and then runs the command as root. pkexec exits 126 when the
// user dismisses its dialog and 127 when the user is not authorised; only the
// command's own success counts as a result.
bool PosixPlatform::runAppleScript(const std::string &source) {
    std::optional<std::string> command = formats::privilegedShellCommand(source);
    if (!command)
        return false;
    std::optional<std::string> pkexec = sys::findExecutableOnPath("pkexec");
    if (!pkexec)
        return false;
    try {
        sys::ChildRequest request;
        request.arguments = {*pkexec, "/bin/sh", "-c", *command};
        request.standardInput = sys::ChildInput::ClosedPipe;
        return sys::runChild(request).exitStatus == 0;
    } catch (const std::exception &) {
        // A script that cannot be run is a failed script, like any other failure.
        return false;
    }
}

} // namespace platform::posix
