// Choosing and loading the runtime: in-bundle candidates, system homes, the JNLP
// version rule, the preferences, and the reason shown when nothing loads. Bundles and
// runtimes are real folders; tool outputs and the loader are faked.
#include "runtime/runtime_selection.hpp"

#include "core/launch_error.hpp"
#include "support/fake_platform.hpp"
#include "support/java8_architecture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

using core::LaunchError;
using core::LaunchState;
using formats::Value;
using platform::TaskOutput;
using testing_support::FakePlatform;
using testing_support::TempDir;

namespace {

const std::string kTag = "int launch(char *, int, char **) ";
const std::string kJavaTool =
    "/Library/Internet Plug-Ins/JavaAppletPlugin.plugin/Contents/Home/bin/java";
const std::string kJavaHome = "/usr/libexec/java_home";

int entryMarker; // its address stands for a resolved JLI_Launch

struct RuntimeSelection : ::testing::Test {
    TempDir dir;
    FakePlatform fake;
    LaunchState state;

    RuntimeSelection() { fake.bundle = dir.str() + "/Viewer.app"; }

    std::string plugIns() const { return fake.bundle + "/Contents/PlugIns"; }

    // A library at the path that loads and defines JLI_Launch.
    void loadable(const std::string &path) {
        fake.libraries[path] = {{"JLI_Launch", &entryMarker}};
    }

    void select() {
        state.info = fake.info;
        runtime::selectAndLoadRuntime(state, fake);
    }

    // Runs the step expecting the load error; returns its reason.
    std::string selectFailing() {
        try {
            select();
        } catch (const LaunchError &error) {
            EXPECT_EQ(error.name(), "JavaLaunchError");
            return error.reason();
        }
        ADD_FAILURE() << "the runtime loaded";
        return {};
    }

    // A JDK home reported by java_home, made of real folders under the temp folder.
    std::string reportJdk(const std::string &folder) {
        std::string home = dir.mkdir(folder + "/Contents/Home").string();
        fake.tools[kJavaHome] = TaskOutput{home + "\n", ""};
        return home;
    }

    bool resolved() const {
        return state.jliLaunch == reinterpret_cast<core::JLILaunchFunction>(&entryMarker);
    }
};

} // namespace

TEST_F(RuntimeSelection, InBundleCandidatesAreTriedInOrderAndMustBeFiles) {
    struct Case {
        const char *name;
        std::vector<std::string> files, folders; // relative to the runtime's folder
        std::optional<std::string> chosen;
    };
    const std::string jre = "Contents/Home/jre/lib/jli/libjli.dylib";
    const std::string home = "Contents/Home/lib/jli/libjli.dylib";
    const std::string modern = "Contents/Home/lib/libjli.dylib";
    const Case cases[] = {
        {"all three: the jre one first", {jre, home, modern}, {}, jre},
        {"first a folder, second a file", {home}, {jre}, home},
        {"only the Java 12+ place", {modern}, {}, modern},
        {"the two earlier ones folders", {modern}, {jre, home}, modern},
        {"nothing but folders", {}, {jre, home, modern}, std::nullopt},
        // A Linux runtime copied in as it is: its libjli.so where the .dylib is absent.
        {"a .so in the Java 12+ place",
         {"Contents/Home/lib/libjli.so"},
         {},
         "Contents/Home/lib/libjli.so"},
        {"the .dylib before the .so of the same place",
         {modern, "Contents/Home/lib/libjli.so"},
         {},
         modern},
        {"an earlier place's .so before a later place's .dylib",
         {"Contents/Home/lib/jli/libjli.so", modern},
         {},
         "Contents/Home/lib/jli/libjli.so"},
        {"a .so that is a folder is passed over",
         {modern},
         {"Contents/Home/lib/jli/libjli.so"},
         modern},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir bundle;
        FakePlatform platform;
        platform.bundle = bundle.str() + "/App.app";
        const std::string runtimeFolder = platform.bundle + "/Contents/PlugIns/jdk-17";
        for (const auto &file : c.files)
            bundle.write("App.app/Contents/PlugIns/jdk-17/" + file, "");
        for (const auto &folder : c.folders)
            bundle.mkdir("App.app/Contents/PlugIns/jdk-17/" + folder);
        EXPECT_EQ(runtime::findBundledDylib(platform, runtimeFolder),
                  c.chosen ? std::optional(runtimeFolder + "/" + *c.chosen) : std::nullopt);
        EXPECT_TRUE(platform.tasksRun.empty());
    }
}

TEST_F(RuntimeSelection, InBundleRuntimeLoadsItsLibraryAndLogsWhenDebugging) {
    dir.mkdir("Viewer.app/Contents/PlugIns/jdk-17/Contents/Home/jre/lib/jli/libjli.dylib");
    std::string dylib =
        dir.write("Viewer.app/Contents/PlugIns/jdk-17/Contents/Home/lib/jli/libjli.dylib", "")
            .string();
    loadable(dylib);
    fake.info.set("JVMRuntime", Value("jdk-17"));
    fake.info.set("JVMVersion", Value("11"));
    state.isDebugging = true;
    select();

    EXPECT_EQ(state.runtimePath, plugIns() + "/jdk-17");
    EXPECT_EQ(state.dylibPath, dylib);
    EXPECT_TRUE(resolved());
    EXPECT_NE(state.libraryHandle, nullptr);
    EXPECT_EQ(fake.librariesOpened, std::vector<std::string>{dylib});
    EXPECT_TRUE(fake.tasksRun.empty());
    EXPECT_EQ(fake.logLines,
              (std::vector<std::string>{kTag + "Java Runtime (jdk-17) Relative Path: '" +
                                            plugIns() + "/jdk-17' (dylib: " + dylib + ")",
                                        kTag + "Launchpath: " + dylib}));
}

TEST_F(RuntimeSelection, InBundleRuntimeWithoutLibraryFailsWithoutSearching) {
    fake.info.set("JVMRuntime", Value("jdk-17"));
    fake.info.set("JVMVersion", Value("11"));
    fake.info.set("JDKPreferred", Value(true));
    fake.strings["JRELoadError"] = "The bundled Java could not be loaded.";
    EXPECT_EQ(selectFailing(), "The bundled Java could not be loaded.");
    EXPECT_TRUE(fake.tasksRun.empty());
    EXPECT_TRUE(fake.librariesOpened.empty());
    EXPECT_EQ(fake.logLines,
              (std::vector<std::string>{
                  kTag + "Launchpath: (null)",
                  kTag + "Error launching JVM Runtime (jdk-17) Relative Path: '" + plugIns() +
                      "/jdk-17' (dylib: (null))\n  error: The bundled Java could not be loaded."}));
}

TEST_F(RuntimeSelection, EmptyRuntimeNameIsThePlugInsFolderItself) {
    std::string dylib =
        dir.write("Viewer.app/Contents/PlugIns/Contents/Home/lib/libjli.dylib", "").string();
    loadable(dylib);
    fake.info.set("JVMRuntime", Value(""));
    select();
    EXPECT_EQ(state.runtimePath, plugIns());
    EXPECT_EQ(state.dylibPath, dylib);
    EXPECT_TRUE(resolved());
}

TEST_F(RuntimeSelection, SystemHomeUsesTheLibraryWhereTheRuntimeKeepsIt) {
    struct Case {
        const char *name;
        std::vector<std::string> files; // relative to the home
        std::string chosen;
        bool loads;
    };
    const Case cases[] = {
        {"Java 9 to 11",
         {"lib/jli/libjli.dylib", "lib/libjli.dylib"},
         "lib/jli/libjli.dylib",
         true},
        {"Java 12 and later", {"lib/libjli.dylib"}, "lib/libjli.dylib", true},
        {"a Linux JDK: its lib/libjli.so", {"lib/libjli.so"}, "lib/libjli.so", true},
        {"a Linux Java 9 to 11: lib/jli/libjli.so before lib/libjli.so",
         {"lib/jli/libjli.so", "lib/libjli.so"},
         "lib/jli/libjli.so",
         true},
        {"the .dylib before the .so",
         {"lib/libjli.so", "lib/libjli.dylib"},
         "lib/libjli.dylib",
         true},
        {"neither: the usual place, which fails", {}, "lib/jli/libjli.dylib", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir jdks;
        FakePlatform platform;
        std::string home = jdks.mkdir("jdk-17.0.1.jdk/Contents/Home").string();
        for (const auto &file : c.files)
            jdks.write("jdk-17.0.1.jdk/Contents/Home/" + file, "");
        EXPECT_EQ(runtime::systemDylibPath(platform, home), home + "/" + c.chosen);

        platform.tools[kJavaHome] = TaskOutput{home + "\n", ""};
        if (c.loads)
            platform.libraries[home + "/" + c.chosen] = {{"JLI_Launch", &entryMarker}};
        LaunchState s;
        s.info.set("JDKPreferred", Value(true));
        if (c.loads) {
            runtime::selectAndLoadRuntime(s, platform);
            EXPECT_EQ(s.runtimePath, home);
            EXPECT_EQ(s.dylibPath, home + "/" + c.chosen);
        } else {
            EXPECT_THROW(runtime::selectAndLoadRuntime(s, platform), LaunchError);
            EXPECT_EQ(platform.librariesOpened, std::vector<std::string>{home + "/" + c.chosen});
        }
    }
}

TEST_F(RuntimeSelection, Java8JdkLoadsFromItsJreFolder) {
    std::string home = reportJdk("jdk1.8.0_231.jdk");
    std::string dylib =
        dir.write("jdk1.8.0_231.jdk/Contents/Home/jre/lib/jli/libjli.dylib", "").string();
    loadable(dylib);
    fake.info.set("JVMVersion", Value("1.8"));
    fake.info.set("JDKPreferred", Value(true));
    select();
    EXPECT_EQ(state.runtimePath, home + "/jre");
    EXPECT_EQ(state.dylibPath, dylib);
    EXPECT_TRUE(resolved());
}

// A Linux Java 8 keeps its library under lib/<arch>/jli, arch as the JDK names the
// machine; the later places' libraries are taken first, as for any runtime.
TEST_F(RuntimeSelection, ALinuxJava8LoadsFromItsArchitectureFolder) {
    const std::optional<std::string> java8Architecture = testing_support::java8ArchitectureName();
    if (!java8Architecture)
        GTEST_SKIP() << "the JDK's name for this machine's architecture is not known to this test";
    const std::string &arch = *java8Architecture;
    const std::string java8 = "lib/" + arch + "/jli/libjli.so";
    struct Case {
        const char *name;
        std::vector<std::string> files; // relative to the runtime's folder or home
        std::optional<std::string> chosen;
    };
    const Case bundled[] = {
        {"a JDK copied in",
         {"Contents/Home/jre/" + java8, "Contents/Home/" + java8},
         "Contents/Home/jre/" + java8},
        {"a JRE copied in", {"Contents/Home/" + java8}, "Contents/Home/" + java8},
        {"another architecture's", {"Contents/Home/jre/lib/ppc64/jli/libjli.so"}, std::nullopt},
        {"the usual places first",
         {"Contents/Home/lib/libjli.so", "Contents/Home/jre/" + java8},
         "Contents/Home/lib/libjli.so"},
    };
    for (const Case &c : bundled) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        for (const auto &file : c.files)
            folder.write("rt/" + file, "");
        EXPECT_EQ(runtime::findBundledDylib(fake, folder.str() + "/rt"),
                  c.chosen ? std::optional(folder.str() + "/rt/" + *c.chosen) : std::nullopt);
    }
    const Case system[] = {
        {"the JRE of a JDK, or a JRE", {java8}, java8},
        {"lib/libjli.so first", {"lib/libjli.so", java8}, "lib/libjli.so"},
    };
    for (const Case &c : system) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        for (const auto &file : c.files)
            folder.write("jre/" + file, "");
        EXPECT_EQ(runtime::systemDylibPath(fake, folder.str() + "/jre"),
                  folder.str() + "/jre/" + *c.chosen);
    }
}

TEST(RuntimeHome, IsTheFolderAboveTheLibrarysLibFolder) {
    const std::pair<const char *, const char *> cases[] = {
        {"/A/Contents/Home/lib/libjli.so", "/A/Contents/Home"},
        {"/A/Contents/Home/lib/jli/libjli.dylib", "/A/Contents/Home"},
        {"/A/Contents/Home/jre/lib/jli/libjli.dylib", "/A/Contents/Home/jre"},
        {"/usr/lib/jvm/java-8/jre/lib/amd64/jli/libjli.so", "/usr/lib/jvm/java-8/jre"},
        // No lib folder where a runtime keeps one: the library's own folder.
        {"/A/libjli.so", "/A"},
        {"/A/amd64/libjli.so", "/A/amd64"},
        {"/libjli.so", "/"},
    };
    for (const auto &[library, home] : cases)
        EXPECT_EQ(runtime::runtimeHomeOf(library), home) << library;
}

TEST_F(RuntimeSelection, TheHomeIsWhereTheLibraryWasFound) {
    std::string dylib = plugIns() + "/rt/Contents/Home/jre/lib/jli/libjli.dylib";
    dir.write("Viewer.app/Contents/PlugIns/rt/Contents/Home/jre/lib/jli/libjli.dylib", "");
    loadable(dylib);
    fake.info.set("JVMRuntime", Value("rt"));
    select();
    EXPECT_EQ(state.runtimePath, plugIns() + "/rt");
    EXPECT_EQ(state.runtimeHome, plugIns() + "/rt/Contents/Home/jre");
}

TEST_F(RuntimeSelection, SystemDylibLineShowsTheStandardizedPathWhenDebugging) {
    std::string home = dir.mkdir("jdk-11.0.2.jdk/Contents/Home").string();
    dir.mkdir("other");
    std::string dylib = dir.write("jdk-11.0.2.jdk/Contents/Home/lib/libjli.dylib", "").string();
    fake.tools[kJavaHome] = TaskOutput{dir.str() + "/other/..//jdk-11.0.2.jdk/Contents/Home\n", ""};
    fake.info.set("JVMVersion", Value("11"));
    fake.info.set("JDKPreferred", Value(true));
    loadable(dir.str() + "/other/..//jdk-11.0.2.jdk/Contents/Home/lib/libjli.dylib");
    state.isDebugging = true;
    select();
    EXPECT_EQ(fake.linesContaining("Java Runtime Dylib Path"),
              std::vector<std::string>{kTag + "Java Runtime Dylib Path: '" + dylib + "'"});
    // The path used for the load is the one the tool reported, not the standardized one.
    EXPECT_EQ(fake.linesContaining("Launchpath"),
              std::vector<std::string>{kTag + "Launchpath: " + dir.str() +
                                       "/other/..//jdk-11.0.2.jdk/Contents/Home/lib/libjli.dylib"});

    FakePlatform quiet; // nothing found, not debugging
    LaunchState s;
    EXPECT_THROW(runtime::selectAndLoadRuntime(s, quiet), LaunchError);
    EXPECT_TRUE(quiet.linesContaining("Java Runtime Dylib Path").empty());
    EXPECT_EQ(quiet.linesContaining("Launchpath"),
              std::vector<std::string>{kTag + "Launchpath: (null)"});
}

TEST_F(RuntimeSelection, BothPreferencesMeanNeitherAndTheLineIsAlwaysWritten) {
    fake.info.set("JREPreferred", Value(true));
    fake.info.set("JDKPreferred", Value("YES"));
    fake.info.set("JVMVersion", Value("11"));
    fake.strings["JRExLoadFullError"] = "Java %d or later is needed.";
    EXPECT_EQ(selectFailing(), "Java 11 or later is needed.");
    EXPECT_FALSE(state.jrePreferred);
    EXPECT_FALSE(state.jdkPreferred);
    ASSERT_FALSE(fake.logLines.empty());
    EXPECT_EQ(fake.logLines[0],
              kTag + "Specifying both JRE- and JDK-preferred means neither is preferred");
    // Neither preference holds, so both probes run.
    EXPECT_EQ(fake.tasksRun.size(), 2u);
}

TEST_F(RuntimeSelection, EachPreferenceAloneRulesOutTheOtherProbe) {
    const std::pair<const char *, std::string> cases[] = {{"JREPreferred", kJavaTool},
                                                          {"JDKPreferred", kJavaHome}};
    for (const auto &[key, onlyTool] : cases) {
        SCOPED_TRACE(key);
        FakePlatform platform;
        LaunchState s;
        s.info.set(key, Value(true));
        EXPECT_THROW(runtime::selectAndLoadRuntime(s, platform), LaunchError);
        ASSERT_EQ(platform.tasksRun.size(), 1u);
        EXPECT_EQ(platform.tasksRun[0].first, onlyTool);
        EXPECT_TRUE(platform.linesContaining("neither is preferred").empty());
    }
}

TEST_F(RuntimeSelection, JnlpModeForcesAnExactVersionOfAtMostEight) {
    struct Case {
        std::optional<std::string> version;
        std::string required;
        int forced;
        std::string javaHomePattern;
    };
    const Case cases[] = {
        {std::nullopt, "1.8", 8, "1.8"}, {"11", "1.8", 8, "1.8"},  {"1.8+", "1.8", 8, "1.8"},
        {"1.7", "1.7", 7, "1.7"},        {"1.6", "1.6", 6, "1.7"}, // the search raises it to 7
        {"latest", "1.0", 0, "1.7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version.value_or("(absent)"));
        FakePlatform platform;
        LaunchState s;
        s.info.set("JVMJNLPLauncher", Value("app.jnlp"));
        if (c.version)
            s.info.set("JVMVersion", Value(*c.version));
        EXPECT_THROW(runtime::selectAndLoadRuntime(s, platform), LaunchError);
        EXPECT_TRUE(s.jnlpMode);
        EXPECT_EQ(s.jnlpFileName, "app.jnlp");
        EXPECT_TRUE(s.exactVersion);
        EXPECT_EQ(s.jvmRequired, c.required);
        EXPECT_EQ(platform.linesContaining("due to JNLP"),
                  std::vector<std::string>{kTag + "Will Require a JVM version '" +
                                           std::to_string(c.forced) +
                                           "' due to JNLP restrictions"});
        ASSERT_EQ(platform.tasksRun.size(), 2u);
        EXPECT_EQ(platform.tasksRun[1].second, (std::vector<std::string>{"-v", c.javaHomePattern}));
    }
}

TEST_F(RuntimeSelection, JnlpRuleAlsoRunsBeforeAnInBundleRuntime) {
    std::string dylib =
        dir.write("Viewer.app/Contents/PlugIns/jre/Contents/Home/lib/jli/libjli.dylib", "")
            .string();
    loadable(dylib);
    fake.info.set("JVMRuntime", Value("jre"));
    fake.info.set("JVMJNLPLauncher", Value(""));
    select();
    EXPECT_TRUE(state.jnlpMode);
    EXPECT_EQ(state.jvmRequired, "1.8");
    EXPECT_EQ(fake.linesContaining("due to JNLP").size(), 1u);
    EXPECT_TRUE(resolved());
}

TEST_F(RuntimeSelection, NoJnlpModeWithoutTheKey) {
    fake.tools[kJavaTool] = TaskOutput{"", "java version \"1.8.0_231\""};
    fake.libraries["/Library/Internet Plug-Ins/JavaAppletPlugin.plugin/Contents/Home/lib/jli/"
                   "libjli.dylib"] = {{"JLI_Launch", &entryMarker}};
    fake.info.set("JVMVersion", Value("1.8+"));
    select();
    EXPECT_FALSE(state.jnlpMode);
    EXPECT_FALSE(state.exactVersion);
    EXPECT_EQ(state.jvmRequired, "1.8+");
    EXPECT_EQ(state.runtimePath,
              "/Library/Internet Plug-Ins/JavaAppletPlugin.plugin/Contents/Home");
    EXPECT_TRUE(resolved());
    EXPECT_TRUE(fake.linesContaining("due to JNLP").empty());
}

TEST_F(RuntimeSelection, FailureReasonFollowsRuntimeVersionAndPreference) {
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, Value>> keys;
        std::string reason;
    };
    const Case cases[] = {
        {"nothing required", {}, "No Java."},
        {"in-bundle runtime, version set",
         {{"JVMRuntime", Value("jre")}, {"JVMVersion", Value("11")}},
         "No Java."},
        {"1.6 is raised to 7", {{"JVMVersion", Value("1.6")}}, "Java 7 or later is needed."},
        {"JDK preferred",
         {{"JVMVersion", Value("11")}, {"JDKPreferred", Value(true)}},
         "A JDK 11 is needed."},
        {"JRE preferred",
         {{"JVMVersion", Value("11")}, {"JREPreferred", Value(true)}},
         "Java 11 or later is needed."},
        {"JNLP without a version",
         {{"JVMJNLPLauncher", Value("a.jnlp")}},
         "Java 8 or later is needed."},
        {"JNLP with 11",
         {{"JVMJNLPLauncher", Value("a.jnlp")}, {"JVMVersion", Value("11")}},
         "Java 8 or later is needed."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        platform.strings = {{"JRELoadError", "No Java."},
                            {"JRExLoadFullError", "Java %d or later is needed."},
                            {"JDKxLoadFullError", "A JDK %i is needed."}};
        LaunchState s;
        for (const auto &[key, value] : c.keys)
            s.info.set(key, value);
        try {
            runtime::selectAndLoadRuntime(s, platform);
            ADD_FAILURE() << "the runtime loaded";
        } catch (const LaunchError &error) {
            EXPECT_EQ(error.reason(), c.reason);
            auto errorLines = platform.linesContaining("Error launching JVM Runtime");
            ASSERT_EQ(errorLines.size(), 1u);
            EXPECT_TRUE(errorLines[0].ends_with("\n  error: " + c.reason)) << errorLines[0];
            EXPECT_EQ(platform.logLines.back(), errorLines[0]);
        }
    }
}

TEST_F(RuntimeSelection, MissingTextsShowTheKey) {
    fake.info.set("JVMVersion", Value("11"));
    EXPECT_EQ(selectFailing(), "JRExLoadFullError");
}

TEST_F(RuntimeSelection, LibraryWithoutTheEntryFailsLikeAMissingOne) {
    std::string home = reportJdk("jdk-17.jdk");
    std::string dylib = dir.write("jdk-17.jdk/Contents/Home/lib/libjli.dylib", "").string();
    fake.libraries[dylib] = {{"JLI_Launchx", &entryMarker}};
    fake.info.set("JDKPreferred", Value(true));
    fake.strings["JRELoadError"] = "No Java.";
    EXPECT_EQ(selectFailing(), "No Java.");
    EXPECT_EQ(state.jliLaunch, nullptr);
    EXPECT_EQ(fake.librariesOpened, std::vector<std::string>{dylib});
    EXPECT_EQ(fake.logLines.back(), kTag + "Error launching JVM Runtime ((null)) Relative Path: '" +
                                        home + "' (dylib: " + dylib + ")\n  error: No Java.");
}

TEST_F(RuntimeSelection, LocalizedFormatIsNeverInterpretedBeyondItsOneInteger) {
    fake.info.set("JVMVersion", Value("11"));
    fake.info.set("JDKPreferred", Value(true));
    fake.strings["JDKxLoadFullError"] = "%s %n %d %x %@ %1$s 100%% %";
    EXPECT_EQ(selectFailing(), "%s %n 11 %x %@ %1$s 100% %");
}

TEST_F(RuntimeSelection, WrongKindOfVersionNamesTheKey) {
    fake.info.set("JVMVersion", Value(11));
    try {
        select();
        FAIL() << "the runtime loaded";
    } catch (const LaunchError &error) {
        EXPECT_NE(error.reason().find("JVMVersion"), std::string::npos) << error.reason();
    }
    EXPECT_TRUE(fake.tasksRun.empty());
}
