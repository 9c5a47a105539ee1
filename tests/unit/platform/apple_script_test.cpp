#include "formats/apple_script_parser.hpp"
#include "launcher/bundle_configuration.hpp"
#include "platform/posix/posix_platform.hpp"
#include "support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using formats::privilegedShellCommand;
using formats::unescapeAppleScriptString;
using testing_support::readFile;
using testing_support::TempDir;

TEST(AppleScriptParser, ReadsTheCommandOfThePrivilegedForm) {
    const std::pair<std::string, std::string> cases[] = {
        {R"(do shell script "echo hi" with administrator privileges)", "echo hi"},
        {"\n  do\tshell  script \"x\"\t with administrator   privileges \n", "x"},
        {R"(DO Shell SCRIPT "x" WITH administrator Privileges)", "x"},
        {R"(do shell script "" with administrator privileges)", ""},
        {R"(do shell script "a\\b \"q\" \n\r\t" with administrator privileges)",
         "a\\b \"q\" \n\r\t"},
        {"do shell script \"raw\nline\" with administrator privileges", "raw\nline"},
        {R"(do shell script "'/A p/x' > /dev/null 2>&1 &" with administrator privileges)",
         "'/A p/x' > /dev/null 2>&1 &"},
    };
    for (const auto &[source, command] : cases)
        EXPECT_EQ(privilegedShellCommand(source), command) << source;
}

TEST(AppleScriptParser, RejectsEveryOtherSource) {
    const std::string cases[] = {
        "",
        R"(do shell script "x")",
        R"(do shell script "x" with administrator privilege)",
        R"(do shell script "x" with administrator privileges and more)",
        R"(do shell script "x" with administrator privileges -- note)",
        R"(do shell scripts "x" with administrator privileges)",
        R"(doshell script "x" with administrator privileges)",
        R"(do shell script x with administrator privileges)",
        R"(do shell script "a" "b" with administrator privileges)",
        R"(do shell script "x"with administrator privileges)",
        R"(display dialog "x")",
        R"(tell application "Finder" to do shell script "x" with administrator privileges)",
        R"(do shell script "never closed with administrator privileges)",
        R"(do shell script "x\" with administrator privileges)",
        R"(do shell script "\a" with administrator privileges)",
        R"(do shell script "\u0041" with administrator privileges)",
        std::string("do shell script \"a\0b\" with administrator privileges", 51),
    };
    for (const std::string &source : cases)
        EXPECT_EQ(privilegedShellCommand(source), std::nullopt) << source;
}

// What the launcher writes into a literal, the stand-in reads back exactly.
TEST(AppleScriptParser, LiteralsRoundTrip) {
    const std::string texts[] = {
        "",
        "plain",
        "a\"b",
        "back\\slash",
        "\\\"",
        "\"\\\"\\\\",
        "line\nbreak\r\ttab",
        "$(touch PWNED) `id` ;rm -rf x",
        "'\\''",
        "gr\u00FCn \u20AC \U0001F600",
        "trailing backslash\\",
    };
    for (const std::string &text : texts) {
        std::string literal = launcher::appleScriptStringLiteral(text);
        ASSERT_GE(literal.size(), 2u);
        EXPECT_EQ(unescapeAppleScriptString(literal.substr(1, literal.size() - 2)), text) << text;
        EXPECT_EQ(
            privilegedShellCommand("do shell script " + literal + " with administrator privileges"),
            text)
            << text;
    }
}

TEST(AppleScriptParser, RelaunchScriptCarriesTheQuotedCommand) {
    const std::string path = "/Apps/My \"App\".app/Contents/MacOS/run's";
    EXPECT_EQ(privilegedShellCommand(launcher::privilegedRelaunchScript(path)),
              launcher::shellQuote(path) + " > /dev/null 2>&1 &");
}

// PATH pointed at a folder of stand-in tools for the length of a test.
class ToolFolderOnPath {
  public:
    ToolFolderOnPath() {
        if (const char *old = std::getenv("PATH"))
            old_ = old;
        ::setenv("PATH", dir.str().c_str(), 1);
    }
    ~ToolFolderOnPath() {
        if (old_)
            ::setenv("PATH", old_->c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    void add(const std::string &name, const std::string &script) const {
        fs::path tool = dir.write(name, "#!/bin/sh\n" + script);
        ::chmod(tool.c_str(), 0755);
    }
    TempDir dir;

  private:
    std::optional<std::string> old_;
};

std::string script(const std::string &command) {
    return "do shell script " + launcher::appleScriptStringLiteral(command) +
           " with administrator privileges";
}

TEST(AppleScriptStandIn, RunsTheCommandThroughPkexecAndReportsItsSuccess) {
    ToolFolderOnPath tools;
    const std::string record = tools.dir.str() + "/pkexec-arguments";
    // A pkexec that grants at once: it records what it was asked to run and runs it
    // with a minimal environment of its own, as the real one does.
    tools.add("pkexec",
              "printf '%s\\n' \"$@\" > '" + record + "'\nPATH=/usr/bin:/bin exec \"$@\"\n");
    platform::posix::PosixPlatform platform("/nonexistent/exe");

    const std::string marker = tools.dir.str() + "/ran";
    const std::string command = "touch '" + marker + "'";
    EXPECT_TRUE(platform.runAppleScript(script(command)));
    EXPECT_EQ(readFile(record), "/bin/sh\n-c\n" + command + "\n");
    EXPECT_TRUE(fs::exists(marker));

    EXPECT_FALSE(platform.runAppleScript(script("exit 3")));

    fs::remove(record);
    EXPECT_FALSE(platform.runAppleScript("do shell script \"true\""));
    EXPECT_FALSE(platform.runAppleScript(R"(display dialog "hello")"));
    EXPECT_FALSE(fs::exists(record)) << "pkexec must not run for another form";
}

TEST(AppleScriptStandIn, DismissedOrRefusedOrMissingPkexecIsAFailedScript) {
    platform::posix::PosixPlatform platform("/nonexistent/exe");
    for (int status : {126, 127}) {
        ToolFolderOnPath tools;
        tools.add("pkexec", "exit " + std::to_string(status) + "\n");
        EXPECT_FALSE(platform.runAppleScript(script("true"))) << "pkexec exit " << status;
    }
    ToolFolderOnPath empty;
    EXPECT_FALSE(platform.runAppleScript(script("true")));
}

} // namespace
