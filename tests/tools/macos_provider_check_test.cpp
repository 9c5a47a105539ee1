// tools/check-macos-provider holds the Mac build to what a Mac has: the provider to
// what Apple's SDK declares (a method that only GNUstep's headers have fails, the same
// call of an Apple method passes), the provider's reference counting to clang's
// analyzer, and the portable C++ to what Apple's libc++ has at the deployment target.
#include "tool_run.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tools_test {
namespace {

namespace fs = std::filesystem;

bool onPath(const std::string &program) {
    return run({"sh", "-c", "command -v " + program}).exitStatus == 0;
}

fs::path checkTool() {
    return fs::path(__FILE__).parent_path() / "../../tools/check-macos-provider";
}

// Without them the check would install its packages first.
std::optional<std::string> missingTools() {
    if (!onPath("gnustep-config") || !onPath("clang++"))
        return "the check needs GNUstep's headers and clang++, which tools/install-deps "
               "--tests installs";
    if (!fs::exists("/usr/lib/llvm-14/include/c++/v1/__config_site"))
        return "the check needs libc++-14-dev's headers, which tools/install-deps --tests "
               "installs";
    return std::nullopt;
}

struct Case {
    const char *name;
    const char *file; // the probe's file name: .mm or .cpp decides the check
    const char *source;
    bool passes;
    const char *named; // what the failure's text names
};

void runCases(const Case *begin, const Case *end) {
    for (const Case *c = begin; c != end; ++c) {
        testing_support::TempDir dir;
        const fs::path probe = dir.write(c->file, c->source);
        ToolRun result = run({checkTool().string(), probe.string()});
        EXPECT_EQ(result.exitStatus == 0, c->passes) << c->name << "\n" << result.describe();
        if (!c->passes) {
            EXPECT_NE(result.standardError.find(c->named), std::string::npos) << c->name << "\n"
                                                                              << result.describe();
        }
    }
}

TEST(MacosProviderCheck, FailsAMethodOnlyGNUstepHasAndPassesApplesOwn) {
    if (auto missing = missingTools())
        GTEST_SKIP() << *missing;
    const char *const prefix = "#import <Foundation/Foundation.h>\n"
                               "NSString *probe(NSString *text) {\n"
                               "    return ";
    const std::string gnustepOnly = std::string(prefix) + "[text stringByTrimmingSpaces];\n}\n";
    const std::string apples = std::string(prefix) + "[text stringByStandardizingPath];\n}\n";
    const Case cases[] = {
        {"GNUstep's own addition to NSString", "probe.mm", gnustepOnly.c_str(), false,
         "stringByTrimmingSpaces"},
        {"Apple's method", "probe.mm", apples.c_str(), true, ""},
    };
    runCases(std::begin(cases), std::end(cases));
}

TEST(MacosProviderCheck, TheAnalyzerFailsALeakedObjectAndPassesABalancedOne) {
    if (auto missing = missingTools())
        GTEST_SKIP() << *missing;
    const Case cases[] = {
        {"an object made with +1 and never released", "leak.mm",
         "#import <Foundation/Foundation.h>\n"
         "NSUInteger probe(void) {\n"
         "    NSString *text = [[NSString alloc] initWithUTF8String:\"x\"];\n"
         "    return [text length];\n"
         "}\n",
         false, "Potential leak"},
        {"the same object released", "balanced.mm",
         "#import <Foundation/Foundation.h>\n"
         "NSUInteger probe(void) {\n"
         "    NSString *text = [[NSString alloc] initWithUTF8String:\"x\"];\n"
         "    NSUInteger length = [text length];\n"
         "    [text release];\n"
         "    return length;\n"
         "}\n",
         true, ""},
        {"an object released twice", "twice.mm",
         "#import <Foundation/Foundation.h>\n"
         "void probe(void) {\n"
         "    NSString *text = [[NSString alloc] initWithUTF8String:\"x\"];\n"
         "    [text release];\n"
         "    [text release];\n"
         "}\n",
         false, "released"},
    };
    runCases(std::begin(cases), std::end(cases));
}

TEST(MacosProviderCheck, FailsWhatApplesLibcxxHasOnlyAfterTheDeploymentTarget) {
    if (auto missing = missingTools())
        GTEST_SKIP() << *missing;
    const Case cases[] = {
        {"floating-point to_chars (macOS 13.3)", "real.cpp",
         "#include <charconv>\n"
         "char *probe(char *to, char *end, double value) {\n"
         "    return std::to_chars(to, end, value).ptr;\n"
         "}\n",
         false, "'to_chars' is unavailable"},
        {"std::filesystem (macOS 10.15)", "files.cpp",
         "#include <filesystem>\n"
         "#include <string>\n"
         "bool probe(const std::string &path) {\n"
         "    return std::filesystem::is_regular_file(path);\n"
         "}\n",
         false, "introduced in macOS 10.15"},
        {"what the Mac build uses instead: snprintf and stat", "plain.cpp",
         "#include <cstdio>\n"
         "#include <optional>\n"
         "#include <string>\n"
         "#include <sys/stat.h>\n"
         "bool probe(const std::string &path, double value, char *text) {\n"
         "    std::snprintf(text, 32, \"%.17g\", value);\n"
         "    struct stat info;\n"
         "    std::optional<bool> regular;\n"
         "    if (::stat(path.c_str(), &info) == 0)\n"
         "        regular = S_ISREG(info.st_mode);\n"
         "    return regular.value();\n"
         "}\n",
         true, ""},
    };
    runCases(std::begin(cases), std::end(cases));
}

} // namespace
} // namespace tools_test
