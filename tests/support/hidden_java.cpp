#include "support/hidden_java.hpp"

#include "support/isolated_run.hpp"

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace testing_support {

namespace {

// Runs a probe with only PATH in its environment, and a deadline.
sys::ChildResult runProbe(const std::vector<std::string> &arguments, const std::string &path,
                          std::chrono::seconds deadline) {
    return runIsolated(arguments.at(0), arguments, {"PATH=" + path}, std::nullopt, deadline);
}

// The folders of the java_home stand-in (platform/posix/java_tools.cpp), and the
// default java of the stand-in for the plug-in's java.
const char *const kJavaFolders[] = {"/usr/lib/jvm", "/usr/lib64/jvm", "/usr/java", "/opt/java"};
const char *const kDefaultJava = "/usr/bin/java";

// Covers each Java folder that exists with an empty tmpfs, then runs the rest.
const char *const kHidingScript =
    "for folder in /usr/lib/jvm /usr/lib64/jvm /usr/java /opt/java; do "
    "if [ -d \"$folder\" ]; then mount -t tmpfs tmpfs \"$folder\" || exit 97; fi; done; "
    "PATH=/usr/bin:/bin; export PATH; exec \"$@\"";

bool anyJavaVisible() {
    std::error_code error;
    for (const char *folder : kJavaFolders)
        if (std::filesystem::exists(folder, error))
            return true;
    if (std::filesystem::exists(kDefaultJava, error))
        return true;
    sys::ChildResult found =
        runProbe({"/bin/sh", "-c", "command -v java"}, "/usr/bin:/bin", std::chrono::seconds(10));
    return found.exitStatus == 0;
}

} // namespace

std::optional<std::string> whyNoPrivateMountNamespace() {
    if (::geteuid() != 0)
        return "a private mount namespace needs root";
    sys::ChildResult outcome;
    try {
        outcome = runProbe({"unshare", "-m", "--propagation", "private", "true"},
                           "/usr/bin:/bin:/usr/sbin:/sbin", std::chrono::seconds(20));
    } catch (const std::exception &failure) {
        return std::string("unshare cannot be run: ") + failure.what();
    }
    if (outcome.exitStatus != 0)
        return "this machine does not allow a private mount namespace (unshare -m): " +
               outcome.standardError;
    return std::nullopt;
}

std::optional<std::vector<std::string>> hideSystemJava(std::string &whyNot) {
    if (!anyJavaVisible())
        return std::vector<std::string>{};
    if (::geteuid() != 0) {
        whyNot = "hiding this machine's Java needs a private mount namespace, which needs root";
        return std::nullopt;
    }
    std::vector<std::string> wrapper = {"unshare", "-m", "--propagation", "private",
                                        "sh",      "-c", kHidingScript,   "sh"};
    // The wrapper must work, and leave no java to be found behind it.
    std::vector<std::string> probe = wrapper;
    probe.insert(probe.end(), {"/bin/sh", "-c", "! command -v java && test ! -e /usr/bin/java"});
    sys::ChildResult outcome;
    try {
        outcome = runProbe(probe, "/usr/bin:/bin:/usr/sbin:/sbin", std::chrono::seconds(20));
    } catch (const std::exception &failure) {
        whyNot = std::string("unshare cannot be run: ") + failure.what();
        return std::nullopt;
    }
    if (outcome.exitStatus != 0) {
        whyNot = "this machine's Java could not be hidden in a private mount namespace "
                 "(unshare -m): " +
                 outcome.standardError;
        return std::nullopt;
    }
    return wrapper;
}

} // namespace testing_support
