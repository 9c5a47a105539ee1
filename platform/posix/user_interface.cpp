#include "platform/posix/nslog.hpp"
#include "platform/posix/posix_platform.hpp"
#include "sys/child_process.hpp"
#include "sys/executable_search.hpp"

#include <cstdlib>
#include <exception>

namespace platform::posix {

namespace {

bool hasDisplay() {
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// A blocking error dialog; returns when the user has dismissed it. The message is
// one argument of its own and plain text (no markup), whatever it holds.
void showErrorDialog(const std::string &message) {
    if (!hasDisplay())
        return;
    std::optional<std::string> zenity = sys::findExecutableOnPath("zenity");
    if (!zenity)
        return;
    try {
        sys::ChildRequest request;
        request.arguments = {*zenity, "--error", "--no-markup", "--text=" + message};
        request.standardInput = sys::ChildInput::ClosedPipe;
        sys::runChild(request);
    } catch (const std::exception &) {
        // The line on standard error already carries the message.
    }
}

} // namespace

void PosixPlatform::log(const std::string &message) {
    writeLogLine(formatLogLine(currentLogStamp(), message));
}

void PosixPlatform::showCriticalAlert(const std::string &message) {
    log("Critical alert: " + message);
    showErrorDialog(message);
}

} // namespace platform::posix
