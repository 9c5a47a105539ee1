#include "tools/bundle_make/stoppable_run.hpp"

#include "tools/bundle_make/messages.hpp"
#include "tools/bundle_make/stop_request.hpp"

#include <utility>

namespace bundle_make {

sys::ChildResult runStoppable(sys::ChildRequest request) {
    // A process group of its own, so that what the child starts (a JVM assembling its
    // cache starts another) is ended with it.
    request.ownProcessGroup = true;
    request.stopWhen = [] { return stopSignal().has_value(); };
    const std::string program = request.arguments.at(0);
    showCommand(request.arguments);
    StopSignals stopSignals;
    stopIfAsked("it was about to run " + program);
    sys::ChildResult result = sys::runChild(request);
    stopIfAsked(program + " ran");
    return result;
}

sys::ChildResult runStoppable(std::vector<std::string> arguments) {
    sys::ChildRequest request;
    request.arguments = std::move(arguments);
    return runStoppable(std::move(request));
}

std::string lastLines(const std::string &text, std::size_t count) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '\n')
        --end;
    std::size_t start = end;
    for (std::size_t lines = 0; start > 0; --start) {
        if (text[start - 1] == '\n' && ++lines == count)
            break;
    }
    return text.substr(start, end - start);
}

} // namespace bundle_make
