// The launcher on the machine's real JDK: a Java program started through a bundle
// reports what it received.
#include "harness.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using formats::Dictionary;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::StartsWith;

class RealJvm : public testing::Test {
  protected:
    void SetUp() override {
        if (!BuildPaths::jdkHome() || !BuildPaths::javaClasses())
            GTEST_SKIP() << "no JDK with javac was found when the tests were built";
    }

    // A bundle that runs the LaunchReport program on the JDK mirrored in as "jdk".
    static void prepare(Bundle &bundle, Dictionary info, JliLayout layout = JliLayout::LibJli) {
        bundle.installJdkRuntime("jdk", layout);
        bundle.installJavaFixture();
        info.set("JVMRuntime", "jdk");
        info.set("JVMMainClassName", "LaunchReport");
        bundle.writeInfoPlist(info);
    }
};

TEST_F(RealJvm, TheJavaProgramReceivesTheSubstitutedCommandLine) {
    Bundle bundle;
    prepare(bundle, plist({
                        {"JVMOptions", texts({"-Dreport.root=$APP_ROOT/Contents",
                                              "-Dreport.runtime=$JVM_RUNTIME"})},
                        {"JVMDefaultOptions", plist({{"-Xmx", "-Xmx96m"}})},
                        {"JVMArguments", texts({"--from-bundle=$APP_ROOT"})},
                    }));
    const std::vector<std::string> programArguments = {"with  space", "Grüße 日本 ✓", "$APP_ROOT",
                                                       "-psn_0_1"};
    RunResult result = bundle.run({
        .arguments = programArguments,
        .environment = {{"LAUNCH_REPORT_PROPERTIES", "report.root,report.runtime"},
                        {"LAUNCH_REPORT_ENV", "SEARCH_PATH"},
                        {"SEARCH_PATH", "$APP_ROOT/bin:/usr/bin"}},
    });
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    JavaReport report = parseJavaReport(result.standardOutput);
    const std::string root = bundle.str();

    std::vector<std::string> expected = {"--from-bundle=" + root};
    expected.insert(expected.end(), programArguments.begin(), programArguments.end());
    EXPECT_THAT(report.arguments, ElementsAreArray(expected)) << result.describe();
    EXPECT_EQ(report.properties["report.root"], root + "/Contents");
    EXPECT_EQ(report.properties["report.runtime"], root + "/Contents/PlugIns/jdk");
    EXPECT_EQ(report.properties["java.class.path"], root + "/Contents/Java/Classes");
    EXPECT_EQ(report.properties["java.library.path"], root + "/Contents/MacOS");
    const passwd *user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(report.properties["UserHome"], std::string(user->pw_dir));
    EXPECT_EQ(report.properties["SandboxEnabled"], "false");
    EXPECT_EQ(report.properties["DocumentsDirectory"], bundle.home().string() + "/Documents");
    EXPECT_EQ(report.cwd, bundle.home().string()) << "no WorkingDirectory: the home folder";
    EXPECT_EQ(report.environment["SEARCH_PATH"], root + "/bin:/usr/bin");
}

TEST_F(RealJvm, TheProcessEndsAsTheJvmDecides) {
    // The process ends as java would: with JLI_Launch's result when it returns (1 when
    // main throws), and with the status of a System.exit inside the JVM, which runs in
    // the launcher's process.
    struct Case {
        const char *what;
        std::vector<std::string> arguments;
        int exitStatus;
    } cases[] = {
        {"main returns", {"done"}, 0},
        {"main throws: JLI_Launch returns 1", {"--throw"}, 1},
        {"System.exit(3)", {"--exit-status=3"}, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bundle bundle;
        prepare(bundle, {});
        RunResult result = bundle.run({.arguments = c.arguments});
        EXPECT_EQ(result.exitStatus, c.exitStatus) << result.describe();
        EXPECT_THAT(parseJavaReport(result.standardOutput).arguments,
                    ElementsAreArray(c.arguments));
        EXPECT_FALSE(result.alert());
    }
}

TEST_F(RealJvm, ALaunchFailureInsideTheJvmEndsNonZero) {
    struct Case {
        const char *what;
        const char *mainClass;
        formats::Array options;
    } cases[] = {
        {"an option the JVM does not know", "LaunchReport", texts({"-XX:+NoSuchFlag"})},
        {"a main class that is not there", "NoSuchMain", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bundle bundle;
        bundle.installJdkRuntime("jdk");
        bundle.installJavaFixture();
        bundle.writeInfoPlist(plist(
            {{"JVMRuntime", "jdk"}, {"JVMMainClassName", c.mainClass}, {"JVMOptions", c.options}}));
        RunResult result = bundle.run({});
        EXPECT_NE(result.exitStatus, 0) << result.describe();
        EXPECT_TRUE(parseJavaReport(result.standardOutput).arguments.empty());
    }
}

TEST_F(RealJvm, EachRuntimeLayoutLaunches) {
    for (JliLayout layout : {JliLayout::LibJli, JliLayout::Lib}) {
        SCOPED_TRACE(static_cast<int>(layout));
        Bundle bundle;
        prepare(bundle, {}, layout);
        RunResult result = bundle.run({.arguments = {"layout"}});
        EXPECT_EQ(result.exitStatus, 0) << result.describe();
        EXPECT_THAT(parseJavaReport(result.standardOutput).arguments, ElementsAre("layout"))
            << result.describe();
    }
}

TEST_F(RealJvm, ARexecutionByLibjliHandsTheVectorOnOnceAndLeavesNoMark) {
    // With a folder holding libjvm.so on LD_LIBRARY_PATH (after another, so that the
    // library does not take it for its own setting), libjli sets LD_LIBRARY_PATH and
    // executes the launcher again with the JVM vector as its argv. With another
    // LD_LIBRARY_PATH, or none, it runs the JVM in the first image. Either way nothing
    // of the launcher's own is in the application's environment or its child's. Started
    // with standard input (or input and error) closed, the note must not take that
    // place, where the image executed again would not find it.
    const std::string jvmFolder = *BuildPaths::jdkHome() + "/lib/server";
    struct Case {
        const char *what;
        std::optional<std::string> libraryPath; // after the temporary folder
        bool reexecuted;
        std::vector<std::string> wrapper = {};
    } cases[] = {
        {"no LD_LIBRARY_PATH", std::nullopt, false},
        {"an LD_LIBRARY_PATH without a JVM", "/nothing-here", false},
        {"an LD_LIBRARY_PATH that holds a JVM", "/nothing-here:" + jvmFolder, true},
        {"the same, standard input closed",
         "/nothing-here:" + jvmFolder,
         true,
         {"sh", "-c", "exec \"$@\" <&-", "sh"}},
        {"the same, standard input and error closed",
         "/nothing-here:" + jvmFolder,
         true,
         {"sh", "-c", "exec \"$@\" <&- 2>&-", "sh"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bundle bundle;
        prepare(bundle, plist({{"JVMArguments", texts({"--bundle-argument"})}}));
        std::optional<std::string> libraryPath;
        if (c.libraryPath)
            libraryPath = bundle.temp().str() + *c.libraryPath;
        RunResult result = bundle.run({
            .arguments = {"program argument", "Grüße"},
            .environment = {{"LD_LIBRARY_PATH", libraryPath},
                            {"LAUNCH_REPORT_ENV", "LD_LIBRARY_PATH"},
                            {"LAUNCH_REPORT_ALL_ENV", "1"}},
            .wrapper = c.wrapper,
        });
        ASSERT_EQ(result.exitStatus, 0) << result.describe();
        JavaReport report = parseJavaReport(result.standardOutput);
        EXPECT_THAT(report.arguments, ElementsAre("--bundle-argument", "program argument", "Grüße"))
            << result.describe();
        EXPECT_EQ(report.environment["LD_LIBRARY_PATH"] != libraryPath, c.reexecuted)
            << "libjli rewrites LD_LIBRARY_PATH when it executes the launcher again";
        ASSERT_THAT(report.environmentNames, testing::Contains("LAUNCH_REPORT_ALL_ENV"));
        ASSERT_THAT(report.childEnvironmentNames, testing::Contains("LAUNCH_REPORT_ALL_ENV"));
        EXPECT_THAT(report.environmentNames, testing::Each(testing::Not(StartsWith("BUNDLE_"))));
        EXPECT_THAT(report.childEnvironmentNames,
                    testing::Each(testing::Not(StartsWith("BUNDLE_"))));
        if (c.reexecuted) {
            // The note is the memory file the provider creates by that name
            // (platform/posix/process.cpp); the test's own open files, such as ctest's
            // log in a checkout named bundle-launcher, are not the note.
            EXPECT_THAT(report.openFiles,
                        testing::Each(testing::Not(
                            testing::AnyOf("/memfd:bundle-launcher-reexecution-note",
                                           "/memfd:bundle-launcher-reexecution-note (deleted)"))))
                << "the image executed again takes the note";
        }
        EXPECT_FALSE(result.alert());
    }
}

TEST_F(RealJvm, TheSystemSearchFindsAJdkThroughJavaHome) {
    // A private mount namespace with a java_home of our own over /usr/libexec: it
    // reports a JDK home that mirrors the real JDK.
    Bundle bundle;
    fs::path libexec = bundle.temp().path() / "libexec";
    fs::path jdkHome = bundle.temp().path() / "jdk-17.0.2.jdk/Contents/Home";
    fs::path asked = bundle.temp().path() / "java_home-arguments";
    mirrorJdkHome(*BuildPaths::jdkHome(), jdkHome, JliLayout::JreLibJli);
    bundle.temp().write("libexec/java_home", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                                                 asked.string() + "'\necho '" + jdkHome.string() +
                                                 "'\n");
    fs::permissions(libexec / "java_home", fs::perms::owner_all | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read |
                                               fs::perms::others_exec);
    const std::string probe = "unshare -m --propagation private sh -c 'mount --bind \"" +
                              libexec.string() + "\" /usr/libexec' >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0)
        GTEST_SKIP() << "this machine does not allow a private mount namespace (unshare -m)";

    bundle.installJavaFixture();
    // A JDK preferred: the stand-in for the plug-in's java would answer first.
    bundle.writeInfoPlist(
        plist({{"JVMMainClassName", "LaunchReport"}, {"JVMDebug", "YES"}, {"JDKPreferred", true}}));
    RunResult result = bundle.run({
        .arguments = {"found"},
        .wrapper = {"unshare", "-m", "--propagation", "private", "sh", "-c",
                    "mount --bind \"$1\" /usr/libexec && shift && exec \"$@\"", "sh",
                    libexec.string()},
    });
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    EXPECT_THAT(parseJavaReport(result.standardOutput).arguments, ElementsAre("found"))
        << result.describe();
    EXPECT_TRUE(result.logged("NSString *findJavaDylib(NSString *, _Bool, _Bool, _Bool, _Bool) "
                              "A JDK is preferred; will not search for a JRE."))
        << result.describe();
    EXPECT_EQ(testing_support::readFile(asked), "-v\n1.7+\n") << "any Java 7 or later";
    EXPECT_TRUE(result.logged("int launch(char *, int, char **) Launchpath: " + jdkHome.string() +
                              "/jre/lib/jli/libjli.dylib"))
        << result.describe();
}

} // namespace
} // namespace e2e
