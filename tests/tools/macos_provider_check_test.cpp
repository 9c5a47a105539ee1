// tools/check-macos-provider holds the macOS provider to what Apple's SDK declares: a
// method that only GNUstep's headers have fails the check, as it would fail a build
// on a Mac, while the same call of an Apple method passes.
#include "tool_run.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tools_test {
namespace {

namespace fs = std::filesystem;

bool onPath(const std::string &program) {
    return run({"sh", "-c", "command -v " + program}).exitStatus == 0;
}

TEST(MacosProviderCheck, FailsAMethodOnlyGNUstepHasAndPassesApplesOwn) {
    // Without them the check would install its packages first.
    if (!onPath("gnustep-config") || !onPath("clang++"))
        GTEST_SKIP() << "the check needs GNUstep's headers and clang++, which "
                        "tools/install-deps --tests installs";
    const fs::path check = fs::path(__FILE__).parent_path() / "../../tools/check-macos-provider";
    struct Case {
        const char *call;
        bool passes;
    };
    const Case cases[] = {
        {"[text stringByTrimmingSpaces]", false}, // GNUstep's own addition to NSString
        {"[text stringByStandardizingPath]", true},
    };
    for (const auto &c : cases) {
        testing_support::TempDir dir;
        const fs::path probe =
            dir.write("probe.mm", std::string("#import <Foundation/Foundation.h>\n"
                                              "NSString *probe(NSString *text) {\n"
                                              "    return ") +
                                      c.call + ";\n}\n");
        ToolRun result = run({check.string(), probe.string()});
        EXPECT_EQ(result.exitStatus == 0, c.passes) << c.call << "\n" << result.describe();
        if (!c.passes) {
            EXPECT_NE(result.standardError.find("stringByTrimmingSpaces"), std::string::npos)
                << result.describe();
        }
    }
}

} // namespace
} // namespace tools_test
