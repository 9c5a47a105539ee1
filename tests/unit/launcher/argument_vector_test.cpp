// The JVM's argument vector, its debug dump, and the JLI_Launch call.
#include "launcher/argument_vector.hpp"
#include "launcher/entry.hpp"

#include "support/fake_platform.hpp"
#include "support/launch_entries.hpp"

#include <gtest/gtest.h>

using core::EntrySource;
using core::LaunchState;
using testing_support::entriesOf;
using testing_support::FakePlatform;

namespace {

const EntrySource kOption{"option", "JVMOptions", {}};
const EntrySource kDefaultOption{"default option", "JVMDefaultOptions key k", {}};
const EntrySource kArgument{"argument", "JVMArguments", {}};

struct Call {
    int argc = 0;
    std::vector<std::string> argv;
    std::vector<char *> pointers;
    int jargc = 0;
    const char *jargv0 = "unset";
    int appclassc = 0;
    std::optional<std::string> appclassv0;
    std::string fullversion, dotversion, pname, lname;
    int javaargs = -1, cpwildcard = -1, javaw = -1, ergo = -1;
    int launchCountDuringCall = -1;
};
Call lastCall;
int resultToReturn = 0;

int recordingLaunch(int argc, char **argv, int jargc, const char **jargv, int appclassc,
                    const char **appclassv, const char *fullversion, const char *dotversion,
                    const char *pname, const char *lname, unsigned char javaargs,
                    unsigned char cpwildcard, unsigned char javaw, int ergo) {
    Call call;
    call.argc = argc;
    for (int i = 0; i < argc; ++i) {
        call.argv.emplace_back(argv[i]);
        call.pointers.push_back(argv[i]);
    }
    call.jargc = jargc;
    call.jargv0 = jargv[0];
    call.appclassc = appclassc;
    if (appclassv[0])
        call.appclassv0 = appclassv[0];
    call.fullversion = fullversion;
    call.dotversion = dotversion;
    call.pname = pname;
    call.lname = lname;
    call.javaargs = javaargs;
    call.cpwildcard = cpwildcard;
    call.javaw = javaw;
    call.ergo = ergo;
    call.launchCountDuringCall = launcher::launchCount;
    lastCall = call;
    return resultToReturn;
}

struct ArgumentVector : ::testing::Test {
    FakePlatform fake;
    LaunchState state;
    char commandName[32] = "/B/App.app/Contents/MacOS/App";
    char firstArgument[32] = "report $APP_ROOT.txt";
    char secondArgument[32] = "--flag";

    ArgumentVector() {
        state.commandName = commandName;
        state.bundlePath = "/B/App.app";
        state.runtimePath = "/B/App.app/Contents/PlugIns/jdk";
        state.jliLaunch = &recordingLaunch;
        state.systemArguments = {{"-Djava.library.path=/B/App.app/Contents/MacOS",
                                  {"system property", "library path", {}}},
                                 {"-Djava.class.path=/B/App.app/Contents/Java/Classes",
                                  {"system property", "class path from JVMClassPath", {}}}};
        state.mainClass = core::Entry{"com.example.Main", {"main class", "JVMMainClassName", {}}};
    }
};

} // namespace

TEST_F(ArgumentVector, OrderAndSubstitutions) {
    state.options = entriesOf({"-Dapp=$APP_ROOT/Contents/Java/app.jar",
                               "-Dext=$JVM_RUNTIME/lib/ext", "-Dboth=$APP_ROOT+$JVM_RUNTIME"},
                              kOption);
    state.defaultOptions = entriesOf({"-Xmx=$APP_ROOT", "-Dd=$JVM_RUNTIME"}, kDefaultOption);
    state.arguments = entriesOf({"$APP_ROOT/in", "$JVM_RUNTIME"}, kArgument);
    state.programArguments = {firstArgument, secondArgument};
    launcher::buildArgumentVector(state, fake);

    std::vector<std::string> expected = {
        commandName,
        "-Djava.library.path=/B/App.app/Contents/MacOS",
        "-Djava.class.path=/B/App.app/Contents/Java/Classes",
        "-Dapp=/B/App.app/Contents/Java/app.jar",
        "-Dext=/B/App.app/Contents/PlugIns/jdk/lib/ext",
        "-Dboth=/B/App.app+/B/App.app/Contents/PlugIns/jdk",
        "-Xmx=/B/App.app",
        "-Dd=$JVM_RUNTIME",
        "com.example.Main",
        "/B/App.app/in",
        "$JVM_RUNTIME",
        "report $APP_ROOT.txt",
        "--flag",
    };
    ASSERT_EQ(state.argumentCount(), static_cast<int>(expected.size()));
    EXPECT_EQ(state.argumentVector.back(), nullptr) << "a null pointer closes the vector";
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(state.argumentVector[i], expected[i]) << "entry " << i;
    // The command name and the program arguments are the same C strings, not copies.
    EXPECT_EQ(state.argumentVector.front(), commandName);
    EXPECT_EQ(state.argumentVector[11], firstArgument);
    EXPECT_EQ(state.argumentVector[12], secondArgument);
    // The lists themselves stay unsubstituted.
    EXPECT_EQ(state.options[0].text, "-Dapp=$APP_ROOT/Contents/Java/app.jar");
    EXPECT_TRUE(fake.logLines.empty());
}

TEST_F(ArgumentVector, ABundlePathHoldingTheRuntimePlaceholderIsReplacedInOptionsToo) {
    state.bundlePath = "/B/$JVM_RUNTIME.app";
    state.options = entriesOf({"$APP_ROOT"}, kOption);
    launcher::buildArgumentVector(state, fake);
    EXPECT_EQ(std::string(state.argumentVector[3]), "/B//B/App.app/Contents/PlugIns/jdk.app");
}

TEST_F(ArgumentVector, MinimalVectorIsCommandSystemArgumentsAndMainClass) {
    launcher::buildArgumentVector(state, fake);
    EXPECT_EQ(state.argumentCount(), static_cast<int>(state.systemArguments.size()) + 2);
    EXPECT_EQ(std::string(state.argumentVector[3]), "com.example.Main");
}

TEST_F(ArgumentVector, JarLauncherWithoutMainClassStartsTheJarsManifestClass) {
    state.mainClass.reset();
    state.jarLauncher = "app.jar";
    state.javaDirectory = "/B/App.app/Contents/Java";
    state.arguments = entriesOf({"x"}, kArgument);
    launcher::buildArgumentVector(state, fake);
    ASSERT_EQ(state.argumentCount(), 6);
    EXPECT_EQ(std::string(state.argumentVector[3]), "-jar");
    EXPECT_EQ(std::string(state.argumentVector[4]), "/B/App.app/Contents/Java/app.jar");
    EXPECT_EQ(std::string(state.argumentVector[5]), "x");
}

TEST_F(ArgumentVector, DebugDumpListsOptionsDefaultOptionsAndEveryEntry) {
    state.isDebugging = true;
    state.options = entriesOf({"-Da=$APP_ROOT"}, kOption);
    state.defaultOptions = entriesOf({"-Xmx1g"}, kDefaultOption);
    launcher::buildArgumentVector(state, fake);
    const std::string tag = "int launch(char *, int, char **) ";
    std::vector<std::string> expected = {
        tag + "Option: -Da=/B/App.app",
        tag + "DefaultOption: -Xmx1g",
        tag + "Command line passed to application:",
        tag + "Arg 0: '/B/App.app/Contents/MacOS/App'",
        tag + "Arg 1: '-Djava.library.path=/B/App.app/Contents/MacOS'",
        tag + "Arg 2: '-Djava.class.path=/B/App.app/Contents/Java/Classes'",
        tag + "Arg 3: '-Da=/B/App.app'",
        tag + "Arg 4: '-Xmx1g'",
        tag + "Arg 5: 'com.example.Main'",
    };
    EXPECT_EQ(fake.logLines, expected);
}

TEST_F(ArgumentVector, InvocationPassesTheFourteenArgumentsAndReturnsTheResult) {
    launcher::launchCount = 0;
    resultToReturn = 1;
    launcher::buildArgumentVector(state, fake);
    EXPECT_EQ(launcher::invokeJLILaunch(state, fake), 1);
    EXPECT_EQ(launcher::launchCount, 1);
    EXPECT_EQ(lastCall.launchCountDuringCall, 1);
    EXPECT_EQ(lastCall.argc, 4);
    EXPECT_EQ(lastCall.jargc, 1);
    EXPECT_EQ(lastCall.jargv0, nullptr);
    EXPECT_EQ(lastCall.appclassc, 1);
    EXPECT_FALSE(lastCall.appclassv0.has_value());
    EXPECT_EQ(lastCall.fullversion, "");
    EXPECT_EQ(lastCall.dotversion, "");
    EXPECT_EQ(lastCall.pname, "java");
    EXPECT_EQ(lastCall.lname, "java");
    EXPECT_EQ(lastCall.javaargs, 0);
    EXPECT_EQ(lastCall.cpwildcard, 0);
    EXPECT_EQ(lastCall.javaw, 0);
    EXPECT_EQ(lastCall.ergo, 0);

    state.appClassPath = "/R/lib/deploy.jar";
    launcher::invokeJLILaunch(state, fake);
    EXPECT_EQ(lastCall.appclassv0, std::optional<std::string>("/R/lib/deploy.jar"));
    EXPECT_EQ(launcher::launchCount, 2);
    launcher::launchCount = 0;
    resultToReturn = 0;
}
