// The tools' own command lines as a user first meets them: their versions, the usage
// without arguments, and the help.
#include "tool_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tools_test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

TEST(ToolCommandLine, PrintsVersionsAndUsage) {
    const std::string version = BL_TOOLS_VERSION;
    struct Case {
        std::vector<std::string> argv;
        int status;
        std::string standardOutput; // exact; the usage's first words when it is printed
        std::string standardError;  // a part of it
    };
    const std::string make = BuildPaths::bundleMake();
    const std::string inspect = BuildPaths::bundleInspect();
    const Case cases[] = {
        {{make, "--version"}, 0, "bundle-make " + version + "\n", ""},
        {{inspect, "--version"}, 0, "bundle-inspect " + version + "\n", ""},
        {{make, "--help"}, 0, "Usage: bundle-make", ""},
        {{make, "-h"}, 0, "Usage: bundle-make", ""},
        {{inspect, "--help"}, 0, "Usage: bundle-inspect", ""},
        {{make}, 2, "", "Usage: bundle-make --name NAME"},
        {{inspect}, 2, "", "Usage: bundle-inspect"},
        {{make, "--version=1.0"}, 2, "", "bundle-make: --version takes no value."},
    };
    for (const Case &c : cases) {
        ToolRun ran = run(c.argv);
        const std::string shown = c.argv.size() > 1 ? c.argv[1] : "(nothing)";
        EXPECT_EQ(ran.exitStatus, c.status) << shown << "\n" << ran.describe();
        if (c.standardOutput.starts_with("Usage:"))
            EXPECT_THAT(ran.standardOutput, StartsWith(c.standardOutput)) << shown;
        else
            EXPECT_EQ(ran.standardOutput, c.standardOutput) << shown;
        if (c.standardError.empty())
            EXPECT_EQ(ran.standardError, "") << shown;
        else
            EXPECT_THAT(ran.standardError, HasSubstr(c.standardError)) << shown;
    }
}

} // namespace
} // namespace tools_test
