// The launcher's own steps, run for real: failure reporting, the debug flag, the
// working directory and the reading of Info.plist.
#include "harness.hpp"
#include "support/hidden_java.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using formats::Dictionary;
using formats::Value;

const std::string kLaunchTag = "int launch(char *, int, char **)";

// A bundle on the recording runtime "jre", ready to launch once its Info.plist is
// written.
struct RecordingBundle : Bundle {
    RecordingBundle() { installRecordingRuntime("jre"); }
};

TEST(Core, ABundleWithoutMainClassShowsItsLocalizedReason) {
    std::string utf16 = "\xFF\xFE"; // UTF-16LE with its byte order mark
    for (char c : std::string("\"MainClassNameRequired\" = \"Name a main class, please.\";"))
        utf16 += std::string{c, '\0'};
    struct Case {
        const char *what;
        std::optional<std::string> strings;
        std::string reason;
    } cases[] = {
        {"UTF-8 strings",
         "/* failures */\n\"MainClassNameRequired\" = \"Die Hauptklasse fehlt.\";\n",
         "Die Hauptklasse fehlt."},
        {"UTF-16 strings", utf16, "Name a main class, please."},
        {"braced old-style strings", "{\n  \"MainClassNameRequired\" = \"No main class.\";\n}\n",
         "No main class."},
        {"strings without the key", "\"JRELoadError\" = \"No Java.\";\n", "MainClassNameRequired"},
        {"no strings at all", std::nullopt, "MainClassNameRequired"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBundle bundle;
        bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"}, {"CFBundleName", "Viewer"}}));
        if (c.strings)
            bundle.writeStrings("en", *c.strings);
        RunResult result = bundle.run();
        EXPECT_EQ(result.exitStatus, 1) << result.describe();
        EXPECT_EQ(result.alert(), c.reason) << result.describe();
        EXPECT_TRUE(result.calls.empty()) << "the JVM must not be started";
    }
}

TEST(Core, AStringsFileThatCannotBeReadLeavesTheLaunchItsOwnReason) {
    // The reason is the key, as for a missing text; the file gets a line of its own.
    struct Case {
        const char *what;
        std::string strings;
        std::string problem;
    } cases[] = {
        {"a quoted text never closed", "\"JRELoadError\" = \"x",
         "is not valid: line 1: a quoted text that begins here is never closed."},
        {"not UTF-8", "\"JRELoadError\" = \"caf\xE9\";\n", "is not valid UTF-8 text."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bundle bundle; // JVMRuntime names a runtime the bundle does not have
        bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"}, {"JVMMainClassName", "Main"}}));
        bundle.writeStrings("en", c.strings);
        RunResult result = bundle.run();
        EXPECT_EQ(result.exitStatus, 1) << result.describe();
        EXPECT_EQ(result.alert(), "JRELoadError") << result.describe();
        const std::string file = bundle.str() + "/Contents/Resources/en.lproj/Localizable.strings";
        EXPECT_TRUE(result.logged("The strings file " + file + " " + c.problem +
                                  " The reason JRELoadError is shown by its key."))
            << result.describe();
        EXPECT_TRUE(result.logged(
            kLaunchTag + " Error launching JVM Runtime (jre) Relative Path: '" + bundle.str() +
            "/Contents/PlugIns/jre' (dylib: (null))\n  "
            "error: JRELoadError"))
            << result.describe();
    }
}

TEST(Core, JVMDebugSwitchesTheOpeningLineAndTheDebugLines) {
    const std::string opening = kLaunchTag + " \n\n\n\nLoading Application 'Viewer'";
    struct Case {
        const char *what;
        std::optional<Value> debug;
        bool on;
    } cases[] = {
        {"text YES", Value("YES"), true}, {"number 1", Value(1), true},
        {"<true/>", Value(true), true},   {"text no", Value("no"), false},
        {"number 0", Value(0), false},    {"<false/>", Value(false), false},
        {"absent", std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBundle bundle;
        Dictionary info = plist(
            {{"JVMRuntime", "jre"}, {"JVMMainClassName", "Main"}, {"CFBundleName", "Viewer"}});
        if (c.debug)
            info.set("JVMDebug", *c.debug);
        bundle.writeInfoPlist(info, PlistFormat::Binary);
        RunResult result = bundle.run();
        ASSERT_EQ(result.exitStatus, 0) << result.describe();
        EXPECT_EQ(result.countLogged(opening), c.on ? 1u : 0u) << result.describe();
        EXPECT_EQ(result.logged(kLaunchTag + " Command line passed to application:"), c.on);
        // Written whatever the flag says.
        EXPECT_TRUE(result.logged(kLaunchTag + " Launchpath: " + bundle.str() +
                                  "/Contents/PlugIns/jre/Contents/Home/lib/jli/libjli.dylib"))
            << result.describe();
    }
}

TEST(Core, TheOpeningLineShowsNullWithoutBundleName) {
    RecordingBundle bundle;
    bundle.writeInfoPlist(
        plist({{"JVMRuntime", "jre"}, {"JVMMainClassName", "Main"}, {"JVMDebug", "YES"}}));
    RunResult result = bundle.run();
    EXPECT_TRUE(result.logged(kLaunchTag + " \n\n\n\nLoading Application '(null)'"))
        << result.describe();
}

TEST(Core, JVMDebugNeverChangesWhetherTheBundleLaunches) {
    // A bundle name of the wrong kind is only shown by the opening line: the launch with
    // debugging on is the launch without it.
    std::vector<std::vector<std::string>> vectors;
    for (bool debugging : {false, true}) {
        SCOPED_TRACE(debugging);
        RecordingBundle bundle;
        bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"},
                                     {"JVMMainClassName", "Main"},
                                     {"CFBundleName", 42},
                                     {"JVMDebug", debugging}}));
        RunResult result = bundle.run();
        ASSERT_EQ(result.exitStatus, 0) << result.describe();
        EXPECT_FALSE(result.alert());
        EXPECT_EQ(result.logged(kLaunchTag + " \n\n\n\nLoading Application '42'"), debugging)
            << result.describe();
        ASSERT_EQ(result.calls.size(), 1u) << result.describe();
        std::vector<std::string> argv = result.calls[0].arguments();
        argv.erase(argv.begin()); // the command name holds the bundle's own folder
        for (auto &entry : argv)
            if (auto at = entry.find(bundle.temp().str()); at != std::string::npos)
                entry.replace(at, bundle.temp().str().size(), "<temp>");
        vectors.push_back(argv);
    }
    EXPECT_EQ(vectors[0], vectors[1]);
}

TEST(Core, TheWorkingDirectoryBecomesTheProcesssDirectory) {
    struct Case {
        const char *what;
        std::optional<std::string> workingDirectory;
        // Expected directory, from the bundle and the child's home; the child starts in
        // the bundle's parent folder.
        std::function<fs::path(const Bundle &)> expected;
    } cases[] = {
        {"$APP_ROOT/Contents/Resources", "$APP_ROOT/Contents/Resources",
         [](const Bundle &b) { return b.path() / "Contents/Resources"; }},
        {"absent: the home folder", std::nullopt, [](const Bundle &b) { return b.home(); }},
        {"a missing folder: unchanged", "$APP_ROOT/Contents/Nowhere",
         [](const Bundle &b) { return b.temp().path(); }},
        {"a tilde is not expanded", "~/", [](const Bundle &b) { return b.temp().path(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBundle bundle;
        bundle.writeStrings("en", "");
        Dictionary info = plist({{"JVMRuntime", "jre"}, {"JVMMainClassName", "Main"}});
        if (c.workingDirectory)
            info.set("WorkingDirectory", *c.workingDirectory);
        bundle.writeInfoPlist(info);
        RunResult result = bundle.run();
        ASSERT_EQ(result.calls.size(), 1u) << result.describe();
        EXPECT_EQ(result.calls[0].cwd, fs::canonical(c.expected(bundle)).string());
    }
}

TEST(Core, ABrokenInfoPlistStopsWithAReasonNamingTheFile) {
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"garbage bytes", "\x01\x02 not a property list \xff\xfe"},
        {"a list as root",
         writePropertyList(Value(texts({"JVMRuntime", "jre"})), PlistFormat::Xml)},
        {"a binary list as root", writePropertyList(Value(texts({"a"})), PlistFormat::Binary)},
        {"truncated binary", "bplist00\xd1\x01\x02"},
        {"unclosed XML", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>JVMRuntime"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBundle bundle;
        bundle.writeInfoPlistBytes(c.bytes);
        RunResult result = bundle.run();
        EXPECT_EQ(result.exitStatus, 1) << result.describe();
        ASSERT_TRUE(result.alert()) << result.describe();
        EXPECT_NE(result.alert()->find(bundle.str() + "/Contents/Info.plist"), std::string::npos)
            << *result.alert();
        EXPECT_TRUE(result.calls.empty());
    }
}

TEST(Core, WithoutInfoPlistTheSystemSearchRunsAndFails) {
    // No Info.plist means no JVMRuntime: the system search runs first, and with the
    // machine's Java hidden it finds nothing, so the runtime load fails before the main
    // class is ever asked for.
    std::string whyNot;
    auto hidden = testing_support::hideSystemJava(whyNot);
    if (!hidden)
        GTEST_SKIP() << whyNot;
    Bundle bundle;
    RunResult result = bundle.run({.wrapper = *hidden});
    EXPECT_EQ(result.exitStatus, 1) << result.describe();
    EXPECT_EQ(result.alert(), "JRELoadError") << result.describe();
    EXPECT_TRUE(result.logged("NSString *findJavaDylib(NSString *, _Bool, _Bool, _Bool, _Bool) "
                              "Searching for a JRE."))
        << result.describe();
    EXPECT_TRUE(result.logged(kLaunchTag + " Launchpath: (null)")) << result.describe();
}

} // namespace
} // namespace e2e
