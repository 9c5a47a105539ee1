#include "tools/bundle_make/training_outcome.hpp"

#include "sys/restrict_false_positive.hpp"
#include "tools/bundle_make/stoppable_run.hpp"

#include <cstring>
#include <initializer_list>
#include <string_view>

namespace bundle_make {

namespace {

constexpr std::size_t kLinesShown = 10;
// A line longer than this (a progress bar redrawn with carriage returns, a dump) is
// shown by its end.
constexpr std::size_t kLineBytesShown = 300;

bool says(const sys::ChildResult &run, std::initializer_list<std::string_view> texts) {
    for (const std::string_view text : texts)
        if (run.standardError.find(text) != std::string::npos ||
            run.standardOutput.find(text) != std::string::npos)
            return true;
    return false;
}

// The end of a long line, cut at a character's start.
std::string shownLine(std::string_view line) {
    if (line.size() <= kLineBytesShown)
        return std::string(line);
    std::size_t start = line.size() - kLineBytesShown;
    while (start < line.size() && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80)
        ++start;
    return "…" + std::string(line.substr(start));
}

std::string section(const std::string &heading, const std::string &text, bool cut) {
    const std::string last = lastLines(text, kLinesShown);
    if (last.empty())
        return "";
    std::string shown = heading + (cut ? " (its end)" : "") + ":\n";
    for (std::size_t start = 0; start <= last.size();) {
        std::size_t end = last.find('\n', start);
        if (end == std::string::npos)
            end = last.size();
        shown += "    " + shownLine(std::string_view(last).substr(start, end - start)) + "\n";
        start = end + 1;
    }
    return shown;
}

std::string signalName(int signal) {
    const char *name = ::strsignal(signal);
    return "signal " + std::to_string(signal) + (name ? " (" + std::string(name) + ")" : "");
}

} // namespace

std::string trainingRunOutput(const sys::ChildResult &run) {
    std::string shown =
        section("Its standard output ended with", run.standardOutput, run.standardOutputCut) +
        section("Its standard error ended with", run.standardError, run.standardErrorCut);
    if (shown.empty())
        return "It wrote nothing.\n";
    return shown;
}

std::optional<std::string> trainingRunFailure(const sys::ChildResult &run,
                                              const std::string &which) {
    // GCC 12 at -O3 reports a false -Wrestrict here (restrict_false_positive.hpp).
    BL_RESTRICT_FALSE_POSITIVE_BEGIN
    const std::string output = "\n" + trainingRunOutput(run);
    BL_RESTRICT_FALSE_POSITIVE_END
    // AWT on Linux is headless when there is no display, and says so when a window is
    // opened; one that cannot reach the display it was given says that.
    if (says(run, {"java.awt.HeadlessException", "Can't connect to X11 window server",
                   "No X11 DISPLAY variable was set"}))
        return which +
               " needs a display, and has none: run bundle-make "
               "under a virtual display (such as xvfb-run -a bundle-make ...), and give "
               "--training-seconds if the application does not end by itself." +
               output;
    // The launcher ends with status 0 when main throws, so the exception's report is
    // what tells a training run that failed.
    if (run.standardError.find("Exception in thread \"main\"") != std::string::npos)
        return which +
               " ended with an exception; give "
               "--training-argument for what the application needs." +
               output;
    if (run.deadlinePassed)
        return std::nullopt;
    if (run.exitStatus && *run.exitStatus != 0)
        return which + " ended with status " + std::to_string(*run.exitStatus) + "." + output;
    if (run.signal)
        return which + " was ended by " + signalName(*run.signal) + "." + output;
    return std::nullopt;
}

} // namespace bundle_make
