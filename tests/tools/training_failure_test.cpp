// A training run that fails (--aot), on the machine's JDK: bundle-make says why in
// words that fit the cause, shows the last lines the application wrote on both of its
// outputs, however much it wrote, and leaves nothing behind.
#include "support/temp_dir.hpp"
#include "tool_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

namespace tools_test {
namespace {

TEST(TrainingRunFailure, SaysWhyAndShowsTheEndOfBothOutputs) {
    const auto jdk = BuildPaths::jdkHome();
    const std::string jar = BL_TOOLS_TRAINING_OUTCOME_JAR;
    if (!jdk || jar.empty() || !fs::exists(jar))
        GTEST_SKIP() << "no JDK with javac and jar in this build";
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path());
    fs::create_directories(root / "home");

    const struct {
        std::vector<std::string> training; // the training runs' options
        std::string reason;
        std::vector<std::string> shown;
        std::vector<std::string> notShown;
    } cases[] = {
        {{"--training-argument", "status"},
         "the training run of the bundle ended with status 3.",
         {"Its standard output ended with:\n    output line 21\n", "    output line 30\n",
          "Its standard error ended with:\n", "    error line 2\n"},
         // Only the last lines; and no --training-seconds for a run that ended.
         {"output line 20\n", "--training-seconds"}},
        {{"--training-argument", "chatty"},
         "the training run of the bundle ended with status 4.",
         {"Its standard output ended with (its end):\n", "    the last word of standard output\n",
          "    the last word of standard error\n", "\n    …", " chatter chatter "},
         {"--training-seconds"}},
        {{"--training-argument", "exception"},
         "the training run of the bundle ended with an exception; give --training-argument",
         {"java.lang.IllegalStateException: no file to work on", "    output line 30\n"},
         {"--training-seconds"}},
        {{"--training-argument", "window"},
         "the training run of the bundle needs a display, and has none: run bundle-make under "
         "a virtual display (such as xvfb-run -a bundle-make ...)",
         {"java.awt.HeadlessException"},
         {"give --training-argument"}},
        // Of several runs, the one that failed is named with its arguments.
        {{"--training-argument", "fine", "--next-training-run", "--training-argument", "status"},
         "training run 2 of the bundle (arguments: status) ended with status 3.",
         {"    output line 30\n", "    error line 2\n"},
         {"training run 1 of the bundle ("}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.training));
        // The runtime is linked, not copied: the run is what is tested.
        std::vector<std::string> command = {BuildPaths::bundleMake(),
                                            "--name",
                                            "Outcome",
                                            "--identifier",
                                            "org.example.outcome",
                                            "--jar",
                                            jar,
                                            "--main-class",
                                            "TrainingOutcome",
                                            "--runtime",
                                            *jdk,
                                            "--link-runtime",
                                            "--aot",
                                            "--working-directory",
                                            "$APP_ROOT",
                                            "--output",
                                            (root / "Outcome.app").string()};
        command.insert(command.end(), c.training.begin(), c.training.end());
        ToolRun made = run(command, isolatedEnvironment(root / "home"));
        EXPECT_EQ(made.exitStatus, 1) << made.describe();
        EXPECT_THAT(made.standardError, HasSubstr(c.reason));
        for (const std::string &text : c.shown)
            EXPECT_THAT(made.standardError, HasSubstr(text));
        for (const std::string &text : c.notShown)
            EXPECT_THAT(made.standardError, Not(HasSubstr(text)));
        // 8 MB of output make a message of a few lines.
        EXPECT_LT(made.standardError.size(), std::size_t{8} << 10);
        EXPECT_EQ(sortedNames(root), std::vector<std::string>{"home"});
    }
}

} // namespace
} // namespace tools_test
