#include "tools/bundle_make/stop_request.hpp"

#include <csignal>
#include <cstddef>

namespace bundle_make {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kCount = sizeof kStopSignals / sizeof kStopSignals[0];

// The signal of the first stop request, 0 while there is none.
volatile std::sig_atomic_t requested = 0;

extern "C" void requestStop(int signal) {
    if (requested == 0)
        requested = signal;
}

// Only the main thread makes bundles; nesting needs no lock.
int depth = 0;
struct sigaction previous[kCount];

const char *nameOf(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

} // namespace

StopSignals::StopSignals() {
    if (depth++ > 0)
        return;
    requested = 0;
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kCount; ++i) {
        ::sigaction(kStopSignals[i], &action, &previous[i]);
        // A signal this process was started ignoring (SIGHUP under nohup, SIGINT for a
        // job a shell started in the background) stays ignored.
        if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN)
            ::sigaction(kStopSignals[i], &previous[i], nullptr);
    }
}

StopSignals::~StopSignals() {
    if (--depth > 0)
        return;
    for (std::size_t i = 0; i < kCount; ++i)
        ::sigaction(kStopSignals[i], &previous[i], nullptr);
}

std::optional<int> stopSignal() {
    const int signal = requested;
    if (signal == 0)
        return std::nullopt;
    return signal;
}

Stopped::Stopped(int signal, const std::string &doing, const std::string &more)
    : std::runtime_error("bundle-make was stopped while " + doing + " (" + nameOf(signal) + ")." +
                         (more.empty() ? "" : " " + more)),
      signal_(signal) {}

void stopIfAsked(const std::string &doing) {
    if (const std::optional<int> signal = stopSignal())
        throw Stopped(*signal, doing);
}

} // namespace bundle_make
