// The first four steps: Info.plist, debug flag and opening line, working directory,
// privileged relaunch.
#include "launcher/bundle_configuration.hpp"

#include "support/fake_platform.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

using core::LaunchState;
using formats::Value;
using testing_support::FakePlatform;

namespace {

constexpr const char *kTag = "int launch(char *, int, char **) ";

struct FirstSteps : ::testing::Test {
    FakePlatform fake;
    LaunchState state;
    char commandName[64] = "/Applications/Fake.app/Contents/MacOS/Fake";

    void runFirstFourSteps() {
        state.commandName = commandName;
        launcher::readBundleConfiguration(state, fake);
        launcher::readDebugFlag(state, fake);
        launcher::changeWorkingDirectory(state, fake);
        relaunched = launcher::relaunchPrivileged(state, fake);
    }
    bool relaunched = false;
};

} // namespace

TEST_F(FirstSteps, OpeningLineOnlyWhenDebugging) {
    fake.info.set("CFBundleName", Value("Viewer"));
    fake.info.set("JVMDebug", Value("YES"));
    runFirstFourSteps();
    ASSERT_FALSE(fake.logLines.empty());
    EXPECT_EQ(fake.logLines[0], std::string(kTag) + "\n\n\n\nLoading Application 'Viewer'");

    FakePlatform quiet;
    quiet.info.set("CFBundleName", Value("Viewer"));
    quiet.info.set("JVMDebug", Value(false));
    LaunchState other;
    other.commandName = commandName;
    launcher::readBundleConfiguration(other, quiet);
    launcher::readDebugFlag(other, quiet);
    launcher::changeWorkingDirectory(other, quiet);
    EXPECT_TRUE(quiet.logLines.empty());
}

TEST_F(FirstSteps, ABundleNameOfAnotherKindIsShownAsItIs) {
    formats::Dictionary nested;
    nested.set("en", Value("Viewer"));
    const std::pair<Value, const char *> cases[] = {
        {Value(42), "42"},
        {Value(-1.5), "-1.5"},
        {Value(true), "1"},
        {Value(formats::Array{Value("a"), Value(2)}), "(a, 2)"},
        {Value(nested), "{en = Viewer; }"},
        {Value(formats::Data{{0x01, 0xab, 0, 0xff, 0x10}}), "<01ab00ff 10>"},
        {Value(formats::Date{86400.5}), "2001-01-02 00:00:00 +0000"},
    };
    for (const auto &[name, shown] : cases) {
        FakePlatform debugging;
        debugging.info.set("CFBundleName", name);
        debugging.info.set("JVMDebug", Value("YES"));
        LaunchState other;
        launcher::readBundleConfiguration(other, debugging);
        launcher::readDebugFlag(other, debugging);
        EXPECT_EQ(debugging.logLines.at(0),
                  std::string(kTag) + "\n\n\n\nLoading Application '" + shown + "'");
    }
}

TEST_F(FirstSteps, AbsentBundleNamePrintsNull) {
    fake.info.set("JVMDebug", Value(1));
    runFirstFourSteps();
    EXPECT_EQ(fake.logLines.at(0), std::string(kTag) + "\n\n\n\nLoading Application '(null)'");
}

TEST_F(FirstSteps, WorkingDirectoryExpandsAppRootAndDefaultsToHome) {
    fake.bundle = "/B/Viewer.app";
    fake.info.set("WorkingDirectory", Value("$APP_ROOT/Contents/Resources"));
    runFirstFourSteps();
    EXPECT_EQ(fake.changedDirectories,
              std::vector<std::string>{"/B/Viewer.app/Contents/Resources"});

    FakePlatform noKey;
    noKey.home = "/home/alice";
    LaunchState other;
    other.commandName = commandName;
    launcher::readBundleConfiguration(other, noKey);
    launcher::readDebugFlag(other, noKey);
    launcher::changeWorkingDirectory(other, noKey);
    EXPECT_EQ(noKey.changedDirectories, std::vector<std::string>{"/home/alice"});
}

TEST_F(FirstSteps, TildeIsExpandedInTheLogLineButNotForTheChange) {
    fake.home = "/home/alice";
    fake.info.set("JVMDebug", Value(true));
    fake.info.set("WorkingDirectory", Value("~/work/./x//y/../z/"));
    runFirstFourSteps();
    EXPECT_EQ(
        fake.linesContaining("Working Directory:"),
        std::vector<std::string>{std::string(kTag) + "Working Directory: '/home/alice/work/x/z'"});
    EXPECT_EQ(fake.changedDirectories, std::vector<std::string>{"~/work/./x//y/../z/"});
}

TEST_F(FirstSteps, RelaunchIsAttemptedWhenTheKeyIsPresentWhateverItsValue) {
    for (const Value &value : {Value(false), Value(0), Value(""), Value(true)}) {
        FakePlatform platform;
        platform.info.set("JVMRunPrivileged", value);
        LaunchState s;
        s.commandName = commandName;
        launcher::readBundleConfiguration(s, platform);
        EXPECT_FALSE(launcher::relaunchPrivileged(s, platform));
        ASSERT_EQ(platform.appleScriptsRun.size(), 1u);
        EXPECT_EQ(platform.appleScriptsRun[0],
                  "do shell script \"'/Applications/Fake.app/Contents/MacOS/Fake' > /dev/null "
                  "2>&1 &\" with administrator privileges");
    }
}

TEST_F(FirstSteps, NoRelaunchAsUserZeroOrWithoutTheKey) {
    fake.uid = 0;
    fake.info.set("JVMRunPrivileged", Value(true));
    runFirstFourSteps();
    EXPECT_TRUE(fake.appleScriptsRun.empty());
    EXPECT_FALSE(relaunched);

    FakePlatform withoutKey;
    LaunchState s;
    s.commandName = commandName;
    launcher::readBundleConfiguration(s, withoutKey);
    EXPECT_FALSE(launcher::relaunchPrivileged(s, withoutKey));
    EXPECT_TRUE(withoutKey.appleScriptsRun.empty());
}

TEST_F(FirstSteps, SuccessfulRelaunchEndsTheLaunchAndLogsTheScriptWhenDebugging) {
    fake.info.set("JVMRunPrivileged", Value(true));
    fake.info.set("JVMDebug", Value(true));
    fake.appleScriptResult = true;
    runFirstFourSteps();
    EXPECT_TRUE(relaunched);
    auto lines = fake.linesContaining("script: ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string(kTag) + "script: " + fake.appleScriptsRun.at(0));
}

TEST(RelaunchScript, QuotesTheCommandNameAsOneLiteralWord) {
    EXPECT_EQ(launcher::shellQuote("/a b/it's"), "'/a b/it'\\''s'");
    EXPECT_EQ(launcher::appleScriptStringLiteral("say \"hi\" \\ \n"),
              "\"say \\\"hi\\\" \\\\ \\n\"");
    EXPECT_EQ(launcher::privilegedRelaunchScript("/x/\"$(id)\"/`id`"),
              "do shell script \"'/x/\\\"$(id)\\\"/`id`' > /dev/null 2>&1 &\" with administrator "
              "privileges");
}

TEST(RelaunchScript, ARelativeCommandNameIsReplacedByTheExecutablesPath) {
    FakePlatform fake;
    fake.info.set("JVMRunPrivileged", Value(true));
    fake.executable = "/opt/Viewer.app/Contents/MacOS/Viewer";
    char relative[] = "./Viewer.app/Contents/MacOS/Viewer";
    LaunchState state;
    state.commandName = relative;
    launcher::readBundleConfiguration(state, fake);
    launcher::relaunchPrivileged(state, fake);
    ASSERT_EQ(fake.appleScriptsRun.size(), 1u);
    EXPECT_EQ(fake.appleScriptsRun[0], launcher::privilegedRelaunchScript(fake.executable));
}
