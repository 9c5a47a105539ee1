// What goes onto the JVM command line besides the command name, end to end: the
// three class path forms and the library path on the real JVM, the user's default
// options stored by a real Java program, the exact launch-context properties, the
// process serial number filter and the order of the failures.
#include "harness.hpp"
#include "launch_context_fixture.hpp"
#include "support/virtual_display.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <utility>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using formats::Array;
using formats::Dictionary;
using formats::Value;
using testing::ElementsAre;
using testing::ElementsAreArray;

// An empty zip archive (its end record alone): a jar the JVM opens without complaint.
const std::string kEmptyJar = std::string("PK\x05\x06", 4) + std::string(18, '\0');

std::vector<std::string> splitOnColons(const std::string &text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
        parts.push_back(text.substr(start, colon - start));
    parts.push_back(text.substr(start));
    return parts;
}

// ------------------------------------------------------------------ on the real JVM

class RealJvmCommand : public testing::Test {
  protected:
    void SetUp() override {
        if (!BuildPaths::jdkHome() || !BuildPaths::javaClasses())
            GTEST_SKIP() << "no JDK with javac was found when the tests were built";
    }

    // The JDK mirrored in as the bundle's runtime "jdk", and the Info.plist.
    static void useJdk(Bundle &bundle, Dictionary info) {
        bundle.installJdkRuntime("jdk");
        info.set("JVMRuntime", "jdk");
        bundle.writeInfoPlist(info);
    }

    static RunResult launch(const Bundle &bundle, RunOptions options) {
        return bundle.run(withoutLeakCheck(std::move(options)));
    }
};

TEST_F(RealJvmCommand, TheScannedClassPathIsClassesThenEveryJarNameInNameOrder) {
    Bundle bundle;
    bundle.installJavaFixture();
    for (const char *name : {"a.jar", "b.JAR", "z.jar", "with space.jar", "notes.txt", "a.jar.bak"})
        bundle.writeFile(std::string("Contents/Java/") + name, kEmptyJar);
    fs::create_directory(bundle.path() / "Contents/Java/x.jar"); // a folder counts too
    useJdk(bundle, plist({{"JVMMainClassName", "LaunchReport"}}));

    RunResult result = launch(bundle, {.arguments = {"scanned"}});
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    JavaReport report = parseJavaReport(result.standardOutput);
    ASSERT_THAT(report.arguments, ElementsAre("scanned")) << result.describe();
    ASSERT_TRUE(report.properties["java.class.path"]) << result.describe();

    // In name order, by bytes, whatever order the file system lists them in.
    const std::string java = bundle.str() + "/Contents/Java";
    EXPECT_THAT(splitOnColons(*report.properties["java.class.path"]),
                ElementsAre(java + "/Classes", java + "/a.jar", java + "/with space.jar",
                            java + "/x.jar", java + "/z.jar"));
}

TEST_F(RealJvmCommand, AnExplicitClassPathReachesTheJvmWithTheBundlePathPutIn) {
    // The classes sit only where the expanded first entry points, and there is no
    // Contents/Java at all: it is not listed in this form.
    Bundle bundle;
    bundle.installJavaFixture();
    fs::create_directories(bundle.path() / "Contents/Resources");
    fs::rename(bundle.path() / "Contents/Java/Classes",
               bundle.path() / "Contents/Resources/classes");
    fs::remove_all(bundle.path() / "Contents/Java");
    useJdk(bundle, plist({{"JVMMainClassName", "LaunchReport"},
                          {"JVMClassPath",
                           texts({"$APP_ROOT/Contents/Resources/classes",
                                  "$APP_ROOT/Contents/Java/absent.jar", "lib/relative.jar"})}}));

    RunResult result = launch(bundle, {.arguments = {"explicit"}});
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    JavaReport report = parseJavaReport(result.standardOutput);
    EXPECT_THAT(report.arguments, ElementsAre("explicit")) << result.describe();
    const std::string root = bundle.str();
    EXPECT_EQ(report.properties["java.class.path"],
              root + "/Contents/Resources/classes:" + root +
                  "/Contents/Java/absent.jar:lib/relative.jar");
}

TEST_F(RealJvmCommand, AJarLauncherWithoutMainClassStartsTheJarsManifestMainClass) {
    auto jar = BuildPaths::launchReportJar();
    if (!jar)
        GTEST_SKIP() << "the build found no jar tool to pack the report program";
    Bundle bundle;
    fs::copy_file(*jar, bundle.path() / "Contents/Java/report.jar");
    useJdk(bundle, plist({{"JVMJARLauncher", "report.jar"},
                          {"JVMArguments", texts({"--from-bundle=$APP_ROOT"})}}));

    RunResult result = launch(
        bundle,
        {
            .arguments = {"program"},
            .environment = {{"NATIVE_PATHS", "$APP_ROOT/Contents/MacOS:$APP_ROOT/lib:$APP_ROOTS"},
                            {"LAUNCH_REPORT_ENV", "NATIVE_PATHS"}},
        });
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    JavaReport report = parseJavaReport(result.standardOutput);
    const std::string root = bundle.str();
    EXPECT_THAT(report.arguments, ElementsAre("--from-bundle=" + root, "program"))
        << result.describe();
    EXPECT_EQ(report.properties["java.class.path"], root + "/Contents/Java/report.jar");
    EXPECT_EQ(report.properties["java.library.path"], root + "/Contents/MacOS");
    EXPECT_EQ(report.environment["NATIVE_PATHS"],
              root + "/Contents/MacOS:" + root + "/lib:" + root + "S");
}

TEST_F(RealJvmCommand, NoClassIsEverLoadedFromTheWorkingDirectory) {
    // The working directory holds a LaunchReport.class that is no class at all: the JVM
    // stops with a ClassFormatError if it ever looks there before the bundle's own.
    auto jar = BuildPaths::launchReportJar();
    if (!jar)
        GTEST_SKIP() << "the build found no jar tool to pack the report program";
    struct Case {
        const char *what;
        Dictionary info;
    };
    const Case cases[] = {
        {"a JAR launcher with a main class",
         plist({{"JVMJARLauncher", "report.jar"}, {"JVMMainClassName", "LaunchReport"}})},
        {"explicit entries around empty ones",
         plist({{"JVMMainClassName", "LaunchReport"},
                {"JVMClassPath", texts({"", ":$APP_ROOT/Contents/Java/report.jar:", ""})}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bundle bundle;
        fs::copy_file(*jar, bundle.path() / "Contents/Java/report.jar");
        const fs::path working = bundle.temp().mkdir("working");
        std::ofstream(working / "LaunchReport.class") << "loaded from the working directory";
        Dictionary info = c.info;
        info.set("WorkingDirectory", working.string());
        useJdk(bundle, info);

        RunResult result = launch(bundle, {.arguments = {"from the jar"}});
        ASSERT_EQ(result.exitStatus, 0) << result.describe();
        JavaReport report = parseJavaReport(result.standardOutput);
        EXPECT_THAT(report.arguments, ElementsAre("from the jar")) << result.describe();
        EXPECT_EQ(report.cwd, working.string());
        EXPECT_EQ(report.properties["java.class.path"], bundle.str() + "/Contents/Java/report.jar");
    }
}

TEST_F(RealJvmCommand, DefaultOptionsStoredThroughJavaPreferencesReplaceAndExtendTheBundles) {
    Bundle bundle;
    bundle.installJavaFixture();
    const std::string home = bundle.home().string();

    // The application's own preferences, stored by a real Java program into the
    // fixture home. The JDK takes its home from the user database, not from HOME, so
    // user.home points it there, for the writer and for the bundle's JVM alike.
    // Viewer_Pro is a node name the JDK stores under an encoded folder name.
    const std::string withEscapes = "<&\"caf\xc3\xa9\">";
    RunResult stored =
        runProgram({*BuildPaths::jdkHome() + "/bin/java", "-Duser.home=" + home, "-cp",
                    *BuildPaths::javaClasses(), "StorePreferences",
                    // for com.example.viewer
                    "/com/example/viewer/JVMOptions", "heap", "-Dheap.user=" + withEscapes,
                    "/com/example/viewer/JVMOptions", "added", "-Dadded.user=yes",
                    // for com.example.Viewer_Pro
                    "/com/example/Viewer_Pro/JVMOptions", "heap", "-Dheap.pro=yes"},
                   {{"HOME", home}, {"LC_ALL", "C.UTF-8"}}, bundle.temp().str());
    ASSERT_EQ(stored.exitStatus, 0) << stored.describe();
    const fs::path prefs = bundle.home() / ".java/.userPrefs/com/example";
    ASSERT_TRUE(fs::exists(prefs / "viewer/JVMOptions/prefs.xml")) << stored.describe();
    ASSERT_FALSE(fs::exists(prefs / "Viewer_Pro")) << "the JDK encodes this name";

    struct Case {
        std::string identifier;
        std::map<std::string, std::optional<std::string>> properties;
    } cases[] = {
        {"com.example.viewer",
         {{"heap.bundle", std::nullopt},
          {"heap.user", withEscapes},
          {"kept.bundle", "yes"},
          {"added.user", "yes"},
          {"heap.pro", std::nullopt}}},
        {"com.example.Viewer_Pro",
         {{"heap.bundle", std::nullopt},
          {"heap.user", std::nullopt},
          {"kept.bundle", "yes"},
          {"added.user", std::nullopt},
          {"heap.pro", "yes"}}},
    };
    bundle.installJdkRuntime("jdk");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.identifier);
        bundle.writeInfoPlist(
            plist({{"JVMRuntime", "jdk"},
                   {"CFBundleIdentifier", c.identifier},
                   {"JVMMainClassName", "LaunchReport"},
                   {"JVMOptions", texts({"-Duser.home=" + home})},
                   {"JVMDefaultOptions",
                    plist({{"heap", "-Dheap.bundle=yes"}, {"kept", "-Dkept.bundle=yes"}})}}));
        RunResult result =
            launch(bundle, {.environment = {
                                {"LAUNCH_REPORT_PROPERTIES",
                                 "heap.bundle,heap.user,kept.bundle,added.user,heap.pro"},
                            }});
        ASSERT_EQ(result.exitStatus, 0) << result.describe();
        JavaReport report = parseJavaReport(result.standardOutput);
        for (const auto &[name, value] : c.properties)
            EXPECT_EQ(report.properties[name], value) << name << "\n" << result.describe();
    }
}

// ------------------------------------------------------------- on the recording libjli

// A bundle on the recording runtime "jre".
struct RecordingBundle : Bundle {
    explicit RecordingBundle(const std::string &name = "Viewer") : Bundle(name) {
        installRecordingRuntime("jre");
    }
};

std::size_t countStartingWith(const RunResult &result, const std::string &prefix) {
    auto messages = result.messages();
    return static_cast<std::size_t>(
        std::count_if(messages.begin(), messages.end(),
                      [&](const std::string &m) { return m.starts_with(prefix); }));
}

TEST(CommandContent, TheSystemArgumentsAreExactlyTheLibraryPathClassPathAndLaunchContext) {
    RecordingBundle bundle;
    LaunchContext context = prepareLaunchContext(bundle);
    bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"},
                                 {"JVMMainClassName", "Main"},
                                 {"JVMOptions", texts({"-Dfirst.option=yes"})}}));
    RunResult result = bundle.run({.environment = context.environment});
    ASSERT_EQ(result.calls.size(), 1u) << result.describe();

    const std::string root = bundle.str();
    std::vector<std::string> expected = {bundle.executable().string(),
                                         "-Djava.library.path=" + root + "/Contents/MacOS",
                                         "-Djava.class.path=" + root + "/Contents/Java/Classes"};
    expected.insert(expected.end(), context.entries.begin(), context.entries.end());
    expected.insert(expected.end(), {"-Dfirst.option=yes", "Main"});
    EXPECT_THAT(result.calls[0].arguments(), ElementsAreArray(expected));
}

// An X server of the test's own, on a display number it picks itself.
class VirtualDisplay : public testing_support::VirtualDisplayTest {};

TEST_F(VirtualDisplay, WithADisplayTheHeldModifierKeysFollowTheSandboxEntry) {
    RecordingBundle bundle;
    LaunchContext context = prepareLaunchContext(bundle);
    context.environment.emplace_back("DISPLAY", display_);
    bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"}, {"JVMMainClassName", "Main"}}));
    ASSERT_EQ(xdotool({"keydown", "shift", "alt"}), 0);
    RunResult result = bundle.run({.environment = context.environment});
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    ASSERT_EQ(result.calls.size(), 1u) << result.describe();

    const std::string root = bundle.str();
    std::vector<std::string> expected = {bundle.executable().string(),
                                         "-Djava.library.path=" + root + "/Contents/MacOS",
                                         "-Djava.class.path=" + root + "/Contents/Java/Classes"};
    expected.insert(expected.end(), context.entries.begin(), context.entries.end());
    expected.insert(expected.end(), {
                                        "-DLaunchModifierFlags=655360",
                                        "-DLaunchModifierFlagCapsLock=false",
                                        "-DLaunchModifierFlagShift=true",
                                        "-DLaunchModifierFlagControl=false",
                                        "-DLaunchModifierFlagOption=true",
                                        "-DLaunchModifierFlagCommand=false",
                                        "-DLaunchModifierFlagNumericPad=false",
                                        "-DLaunchModifierFlagHelp=false",
                                        "-DLaunchModifierFlagFunction=false",
                                        "Main",
                                    });
    EXPECT_THAT(result.calls[0].arguments(), ElementsAreArray(expected));
}

TEST(CommandContent, IgnorePSNRemovesExactlyTheWholeSerialNumberArguments) {
    const std::vector<std::string> given = {
        "-psn_0_12345", "report.txt", "-psn_10_123", "-psn_0_",    "-psn_1_2",
        "-psn_0_12x",   "-PSN_0_1",   "x-psn_0_1",   "-psn_0_1\n", "-psn_9_99999999999999999999",
        "-psn_a_1",     "",           "-psn_0_12345"};
    const std::vector<std::string> kept = {"report.txt", "-psn_10_123", "-psn_0_",
                                           "-psn_0_12x", "-PSN_0_1",    "x-psn_0_1",
                                           "-psn_0_1\n", "-psn_a_1",    ""};
    struct Case {
        const char *what;
        Value ignorePsn;
        std::vector<std::string> expected;
    } cases[] = {
        {"IgnorePSN true", Value(true), kept},
        {"IgnorePSN as the text YES", Value("YES"), kept},
        {"IgnorePSN false", Value(false), given},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBundle bundle;
        bundle.writeInfoPlist(plist(
            {{"JVMRuntime", "jre"}, {"JVMMainClassName", "Main"}, {"IgnorePSN", c.ignorePsn}}));
        RunResult result = bundle.run({.arguments = given});
        ASSERT_EQ(result.calls.size(), 1u) << result.describe();
        std::vector<std::string> argv = result.calls[0].arguments();
        auto main = std::find(argv.begin(), argv.end(), "Main");
        ASSERT_NE(main, argv.end());
        EXPECT_THAT(std::vector<std::string>(main + 1, argv.end()), ElementsAreArray(c.expected));
    }
}

TEST(CommandContent, TheFirstFailureMetWins) {
    // None of the bundles has a Contents/Java folder.
    struct Case {
        const char *what;
        std::string bundleName;
        Dictionary info;
        std::string reason;
    } cases[] = {
        {"no main class", "Viewer", plist({}), "MainClassNameRequired"},
        {"a main class", "Viewer", plist({{"JVMMainClassName", "Main"}}), "JavaDirectoryNotFound"},
        {"a colon in the bundle path and no main class", "Vie:wer", plist({}),
         "BundlePathContainsColon"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBundle bundle(c.bundleName);
        fs::remove_all(bundle.path() / "Contents/Java");
        c.info.set("JVMRuntime", "jre");
        bundle.writeInfoPlist(c.info);
        RunResult result = bundle.run();
        EXPECT_EQ(result.exitStatus, 1) << result.describe();
        EXPECT_EQ(result.alert(), c.reason) << result.describe();
        EXPECT_TRUE(result.calls.empty());
    }
}

TEST(CommandContent, AValueOfTheWrongKindStopsTheLaunchNamingTheKey) {
    struct Case {
        const char *key;
        Value value;
        std::string reason;
    } cases[] = {
        {"JVMOptions", Value("-Xmx512m"),
         "The Info.plist key JVMOptions must be a list of texts, but it holds a text."},
        {"JVMClassPath",
         Value(Array{Value("$APP_ROOT/Contents/Java/app.jar"), Value(std::int64_t{42})}),
         "The Info.plist key JVMClassPath must be a list of texts, but entry 2 holds an integer."},
        {"JVMDefaultOptions", Value(plist({{"-Xmx", "-Xmx1g"}, {"-Xss", std::int64_t{1}}})),
         "The Info.plist key JVMDefaultOptions must be a dictionary of texts, but its entry -Xss "
         "holds an integer."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        RecordingBundle bundle;
        Dictionary info = plist({{"JVMRuntime", "jre"}, {"JVMMainClassName", "Main"}});
        info.set(c.key, c.value);
        bundle.writeInfoPlist(info);
        RunResult result = bundle.run();
        EXPECT_EQ(result.exitStatus, 1) << result.describe();
        EXPECT_EQ(result.alert(), c.reason) << result.describe();
        EXPECT_TRUE(result.calls.empty());
    }
}

TEST(CommandContent, AMalformedParentNodeIsIgnoredWhileItsJVMOptionsChildStillCounts) {
    // The node /org/example/viewer has a broken file of its own; its child JVMOptions,
    // where the overrides are, is well formed.
    RecordingBundle bundle;
    const std::string node = "home/.java/.userPrefs/org/example/viewer";
    bundle.temp().write(node + "/prefs.xml",
                        "<?xml version=\"1.0\"?>\n<map><entry key=\"x\" value=");
    bundle.temp().write(node + "/JVMOptions/prefs.xml",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                        "<!DOCTYPE map SYSTEM \"http://java.sun.com/dtd/preferences.dtd\">\n"
                        "<map MAP_XML_VERSION=\"1.0\">\n"
                        "  <entry key=\"-Xmx\" value=\"-Xmx2g\"/>\n"
                        "</map>\n");
    bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"},
                                 {"CFBundleIdentifier", "org.example.viewer"},
                                 {"JVMMainClassName", "Main"},
                                 {"JVMOptions", texts({"-Duser.home=" + bundle.home().string()})},
                                 {"JVMDefaultOptions", plist({{"-Xmx", "-Xmx256m"}})}}));
    RunResult result = bundle.run();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    ASSERT_EQ(result.calls.size(), 1u) << result.describe();
    std::vector<std::string> argv = result.calls[0].arguments();
    ASSERT_GE(argv.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(argv.end() - 2, argv.end()),
                ElementsAre("-Xmx2g", "Main"));
    EXPECT_EQ(countStartingWith(result, "Ignoring the Java preferences file " +
                                            (bundle.temp().path() / node / "prefs.xml").string() +
                                            ": "),
              1u)
        << result.describe();
    EXPECT_EQ(countStartingWith(result, "Ignoring the Java preferences"), 1u);
}

} // namespace
} // namespace e2e
