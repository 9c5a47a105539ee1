// bundle-make started with SIGCHLD ignored, as some service managers and CI runners
// start their jobs: the kernel then reaps a child by itself unless the parent puts the
// default action back, and a wait that fails must never be taken for a child that
// ended well. strip and the training run are children of bundle-make; how each ended
// decides whether the bundle is made.
#include "support/temp_dir.hpp"
#include "tool_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace tools_test {
namespace {

// coreutils' env starts its program with the signal ignored; an ignored disposition
// is kept across exec.
const std::vector<std::string> kIgnoringChildSignal = {"/usr/bin/env", "--ignore-signal=CHLD"};

// Whether a program started through `wrapper` begins with SIGCHLD ignored, read from
// the kernel's own account of the process.
bool startsWithChildSignalIgnored(const std::vector<std::string> &wrapper) {
    std::vector<std::string> probe = wrapper;
    probe.insert(probe.end(), {"/bin/grep", "^SigIgn:", "/proc/self/status"});
    ToolRun status = run(probe);
    std::istringstream line(status.standardOutput);
    std::string label;
    unsigned long long ignored = 0;
    line >> label >> std::hex >> ignored;
    return status.exitStatus == 0 && (ignored & (1ull << (SIGCHLD - 1))) != 0;
}

TEST(IgnoredChildSignal, BundleMakeTellsATrainingRunThatFailedFromOneThatWorked) {
    const std::optional<std::string> jdk = BuildPaths::jdkHome();
    if (!jdk)
        GTEST_SKIP() << "no JDK in this build";
    const std::string jar = BL_TOOLS_EXIT_WITH_JAR;
    if (jar.empty() || !fs::exists(jar))
        GTEST_SKIP() << "no exit-status fixture in this build (no javac or jar)";
    if (!fs::exists("/usr/bin/strip"))
        GTEST_SKIP() << "strip (binutils) is needed: it is the other child of bundle-make";
    if (!startsWithChildSignalIgnored(kIgnoringChildSignal))
        GTEST_SKIP() << "env --ignore-signal (coreutils 8.31 or later) is needed to start "
                        "bundle-make with SIGCHLD ignored";

    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path());
    auto make = [&](const std::string &status, const fs::path &output) {
        std::vector<std::string> command = kIgnoringChildSignal;
        command.insert(command.end(),
                       {BuildPaths::bundleMake(), "--name", "Exit", "--identifier",
                        "org.example.exit", "--jar", jar, "--main-class", "ExitWith", "--runtime",
                        *jdk, "--aot", "--working-directory", "$APP_ROOT", "--training-argument",
                        status, "--output", output.string()});
        return run(command, isolatedEnvironment(root / "home"));
    };
    fs::create_directories(root / "home");

    const fs::path made = root / "Made.app";
    ToolRun worked = make("0", made);
    ASSERT_EQ(worked.exitStatus, 0) << worked.describe();
    EXPECT_THAT(worked.standardOutput, HasSubstr("Made " + made.string()));
    const fs::path executable = made / "Contents/MacOS/Exit";
    ASSERT_TRUE(fs::is_regular_file(executable)) << worked.describe();
    EXPECT_LT(fs::file_size(executable), fs::file_size(BuildPaths::launcher())) << "stripped";
    const fs::path resources = made / "Contents/Resources";
    EXPECT_TRUE(fs::exists(resources / "Java.jsa") || fs::exists(resources / "Java.aot"))
        << "the cache the training run wrote";

    ToolRun failed = make("3", root / "Failed.app");
    EXPECT_EQ(failed.exitStatus, 1) << failed.describe();
    EXPECT_THAT(failed.standardError, HasSubstr("training run of the bundle ended with status 3"))
        << failed.describe();
    EXPECT_EQ(failed.standardOutput, "");
    // Neither the bundle nor its staging folder is left.
    EXPECT_EQ(sortedNames(root), (std::vector<std::string>{"Made.app", "home"}));
}

} // namespace
} // namespace tools_test
