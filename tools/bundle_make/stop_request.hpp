// Stopping bundle-make part-way: Ctrl-C, SIGTERM or a closed terminal (SIGHUP) while a
// bundle is being made ask the making to stop instead of ending the process at once,
// so that the hidden staging folder is removed on the way out and a bundle already at
// the output stays as it was.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace bundle_make {

// Catches SIGINT, SIGTERM and SIGHUP (those not ignored from the start) for its
// lifetime; the first of them to arrive is kept as the stop request. Scopes nest: the outermost one
// installs the handlers (and forgets an earlier request) and puts the previous handlers back at its
// end. No SA_RESTART, so that a call blocked in the system returns at once.
class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;
};

// The signal that asked bundle-make to stop, once one has.
std::optional<int> stopSignal();

// What the making was doing when it was stopped, and the signal. bundle-make reports
// it, then ends by that same signal, as a program stopped by it is expected to.
class Stopped : public std::runtime_error {
  public:
    // what(): "bundle-make was stopped while <doing> (SIGINT)." and `more` after it.
    Stopped(int signal, const std::string &doing, const std::string &more = "");
    int signal() const { return signal_; }

  private:
    int signal_;
};

// Throws Stopped, saying what was being done, once a stop has been asked for.
void stopIfAsked(const std::string &doing);

} // namespace bundle_make
