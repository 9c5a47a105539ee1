#include "tools/bundle_make/stoppable_run.hpp"

#include <csignal>
#include <stdexcept>
#include <utility>

namespace bundle_make {

namespace {

// Set when bundle-make is asked to stop while a child runs.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) {
    stopRequested = 1;
}

// Catches the stop signals for its lifetime and puts the previous handlers back. No
// SA_RESTART: the runner's wait is interrupted and looks at the request at once.
class StopSignals {
  public:
    StopSignals() {
        stopRequested = 0;
        struct sigaction action {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kCount; ++i)
            ::sigaction(kSignals[i], &action, &previous_[i]);
    }
    ~StopSignals() {
        for (std::size_t i = 0; i < kCount; ++i)
            ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

  private:
    static constexpr std::size_t kCount = 3;
    static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[kCount] {};
};

} // namespace

sys::ChildResult runStoppable(sys::ChildRequest request) {
    // A process group of its own, so that what the child starts (a JVM assembling its
    // cache starts another) is ended with it.
    request.ownProcessGroup = true;
    request.stopWhen = [] { return stopRequested != 0; };
    const std::string program = request.arguments.at(0);
    StopSignals stopSignals;
    sys::ChildResult result = sys::runChild(request);
    if (stopRequested)
        throw std::runtime_error("bundle-make was stopped while " + program + " ran.");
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
