#include "formats/apple_script_parser.hpp"
#include "launcher/bundle_configuration.hpp"
#include "platform/posix/posix_platform.hpp"
#include "support/environment_values.hpp"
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
using testing_support::EnvironmentValues;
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

constexpr const char *kDisplayVariables[] = {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY",
                                             "XDG_RUNTIME_DIR"};

TEST(AppleScriptStandIn, RunsTheCommandThroughPkexecAndReportsItsSuccess) {
    EnvironmentValues noDisplay;
    for (const char *name : kDisplayVariables)
        noDisplay.set(name, nullptr);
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

TEST(AppleScriptStandIn, HandsTheDisplayOnToThePrivilegedCommandAsItsOwnArguments) {
    // pkexec starts its program with a minimal environment: the display variables that
    // are set reach the command through env, each NAME=value one argument that no
    // shell reads, whatever it holds; an unset one is not made up.
    const std::string hostile = ":0 $(touch PWNED1) `touch PWNED2` ' \" ; touch PWNED3\nx";
    struct Case {
        const char *what;
        std::vector<std::pair<const char *, std::optional<std::string>>> values;
    } cases[] = {
        {"an X11 session",
         {{"DISPLAY", ":0"}, {"XAUTHORITY", "/run/user/1000/.mutter-Xwaylandauth.AB12"}}},
        {"a Wayland session",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}}},
        {"all four, one hostile",
         {{"DISPLAY", hostile},
          {"XAUTHORITY", "/home/a b/.Xauthority"},
          {"WAYLAND_DISPLAY", "wayland-1"},
          {"XDG_RUNTIME_DIR", "/run/user/1000"}}},
        {"set but empty", {{"DISPLAY", ""}}},
        {"none", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EnvironmentValues display;
        for (const char *name : kDisplayVariables)
            display.set(name, nullptr);
        for (const auto &[name, value] : c.values)
            display.set(name, value ? value->c_str() : nullptr);
        ToolFolderOnPath tools;
        const std::string record = tools.dir.str() + "/pkexec-arguments";
        const std::string seen = tools.dir.str() + "/seen";
        // As the real one: the program runs with none of the caller's environment.
        tools.add("pkexec", "printf '%s\\n' \"$@\" > '" + record + "'\ncd '" + tools.dir.str() +
                                "' && exec /usr/bin/env -i PATH=/usr/bin:/bin \"$@\"\n");
        platform::posix::PosixPlatform platform("/nonexistent/exe");
        const std::string command = "/usr/bin/env > '" + seen + "'";
        ASSERT_TRUE(platform.runAppleScript(script(command)));

        std::string expected;
        std::string environment = "PATH=/usr/bin:/bin\n";
        if (!c.values.empty())
            expected += "/usr/bin/env\n";
        for (const char *name : kDisplayVariables)
            for (const auto &[setName, value] : c.values)
                if (std::string(setName) == name) {
                    expected += std::string(name) + "=" + *value + "\n";
                    environment += std::string(name) + "=" + *value + "\n";
                }
        expected += "/bin/sh\n-c\n" + command + "\n";
        EXPECT_EQ(readFile(record), expected);
        // What the command's own environment holds besides what the shell adds.
        std::string kept;
        std::string lines = readFile(seen);
        for (const char *name :
             {"PATH", "DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
            for (std::size_t at = 0;
                 (at = lines.find(std::string(name) + "=", at)) != std::string::npos; ++at)
                if (at == 0 || lines[at - 1] == '\n')
                    kept += lines.substr(at, lines.find('\n', at) - at + 1);
        if (std::string(c.what) != "all four, one hostile")
            EXPECT_EQ(kept, environment);
        else
            EXPECT_NE(lines.find("DISPLAY=" + hostile + "\n"), std::string::npos) << lines;
        for (const char *planted : {"PWNED1", "PWNED2", "PWNED3"})
            EXPECT_FALSE(fs::exists(tools.dir.path() / planted)) << planted;
    }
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
