// The tools' own command lines as a user first meets them: their versions, the usage
// without arguments, the help, and the manual pages made from it.
#include "tool_run.hpp"
#include "tools/manual_page/manual_page.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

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

// The options an entry of a usage text names: "  -h, --help   print" gives -h, --help.
std::set<std::string> optionsOfUsage(const std::string &usage) {
    std::set<std::string> options;
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 3 || !line.starts_with("  ") || (line[2] != '-' && line[2] != '@'))
            continue;
        std::istringstream words(line.substr(2));
        for (std::string word; words >> word;) {
            if (word.ends_with(","))
                word.pop_back();
            else if (!word.starts_with("-") && !word.starts_with("@"))
                break;
            options.insert(word.starts_with("@") ? "@" : word);
        }
    }
    return options;
}

// The options a page's tagged paragraphs name in bold, its escapes undone.
std::set<std::string> optionsOfPage(const std::string &page) {
    std::set<std::string> options;
    std::istringstream lines(page);
    std::string previous;
    for (std::string line; std::getline(lines, line); previous = line) {
        if (previous != ".TP")
            continue;
        std::string plain;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line.compare(i, 2, "\\-") == 0) {
                plain += '-';
                ++i;
            } else {
                plain += line[i];
            }
        }
        for (std::size_t at = plain.find("\\fB"); at != std::string::npos;
             at = plain.find("\\fB", at + 3)) {
            const std::size_t end = plain.find("\\fR", at);
            options.insert(plain.substr(at + 3, end - at - 3));
        }
    }
    return options;
}

TEST(ToolCommandLine, TheManualPagesListEveryOptionTheHelpDoes) {
    const std::pair<std::string, std::string> tools[] = {
        {"bundle-make", BuildPaths::bundleMake()},
        {"bundle-inspect", BuildPaths::bundleInspect()},
    };
    for (const auto &[name, program] : tools) {
        ToolRun help = run({program, "--help"});
        ASSERT_EQ(help.exitStatus, 0) << help.describe();
        const std::filesystem::path page =
            std::filesystem::path(BL_TOOLS_MANUAL_PAGES) / (name + ".1");
        const std::set<std::string> listed = optionsOfUsage(help.standardOutput);
        EXPECT_THAT(listed, testing::IsSupersetOf({"--help", "-h", "--version"})) << name;
        EXPECT_EQ(optionsOfPage(readFile(page)), listed) << name;
        EXPECT_THAT(readFile(page), HasSubstr(".SH \"EXIT STATUS\"")) << name;
    }
}

TEST(ToolCommandLine, TheManualPagesShowWithoutWarnings) {
    if (run({"sh", "-c", "command -v man"}).exitStatus != 0)
        GTEST_SKIP() << "man is not installed: the pages are not rendered";
    for (const char *name : {"bundle-make", "bundle-inspect"}) {
        const std::filesystem::path page =
            std::filesystem::path(BL_TOOLS_MANUAL_PAGES) / (std::string(name) + ".1.gz");
        // As lintian looks at an installed page: man's warnings about the roff on.
        ToolRun shown =
            run({"sh", "-c", "MANWIDTH=80 man --warnings -E UTF-8 -l \"$0\" 2>&1 >/dev/null",
                 page.string()});
        EXPECT_EQ(shown.exitStatus, 0) << shown.describe();
        EXPECT_EQ(shown.standardOutput, "") << name << ": man's warnings";
    }
}

// The awkward entries of a usage text, as the pages' maker meets them.
TEST(ManualPage, TurnsAUsageIntoTaggedParagraphs) {
    const std::string usage = "Usage: tool [options]\n"
                              "\n"
                              "Makes things.\n"
                              "\n"
                              "  --name NAME          the name, with a\n"
                              "                       second line\n"
                              "  --very-long-option-x starts right after the term\n"
                              "  -h, --help           print the usage\n"
                              "  @FILE                arguments from FILE\n"
                              "  --dot X              .a line that begins with a dot\n"
                              "\n"
                              "Warnings begin \"warning:\" and go on\n"
                              "over two lines.\n"
                              "\n"
                              "Exit status: 0 when it worked,\n"
                              "1 otherwise.\n";
    const std::string page = manual_page::manualPage(
        ".TH TOOL 1 \"\" \"tool @VERSION@\"\n.SH OPTIONS\n@OPTIONS@\n.SH SEE ALSO\n", usage,
        "1.2.3");
    EXPECT_EQ(page, ".TH TOOL 1 \"\" \"tool 1.2.3\"\n"
                    ".SH OPTIONS\n"
                    ".TP\n\\fB\\-\\-name\\fR \\fINAME\\fR\nthe name, with a\nsecond line\n"
                    ".TP\n\\fB\\-\\-very\\-long\\-option\\-x\\fR\nstarts right after the term\n"
                    ".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nprint the usage\n"
                    ".TP\n\\fB@\\fR\\fIFILE\\fR\narguments from FILE\n"
                    ".TP\n\\fB\\-\\-dot\\fR \\fIX\\fR\n\\&.a line that begins with a dot\n"
                    ".PP\nWarnings begin \"warning:\" and go on\nover two lines.\n"
                    ".SH \"EXIT STATUS\"\n0 when it worked,\n1 otherwise.\n"
                    ".SH SEE ALSO\n");
    EXPECT_THROW(manual_page::manualPage(".TH TOOL 1\n", usage, "1"), std::runtime_error);
    EXPECT_THROW(manual_page::manualPage("@OPTIONS@\n", "Usage: tool\n", "1"), std::runtime_error);
}

} // namespace
} // namespace tools_test
