// bundle-inspect run for real on fixture bundles: its verdict, its problems, and an
// argument vector that agrees entry for entry with what the launcher hands to the
// recording libjli for the same bundle.
#include "formats/info_keys.hpp"
#include "formats/object_file/object_file.hpp"
#include "formats/plist_writer.hpp"
#include "jar_writer.hpp"
#include "json_reader.hpp"
#include "support/hidden_java.hpp"
#include "support/temp_dir.hpp"
#include "tool_run.hpp"
#include "tools/bundle_files/cache_inputs.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;
using formats::Array;
using formats::Dictionary;
using formats::Value;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace tools_test {
namespace {

const char *const kAllTexts = R"("JRELoadError" = "No Java runtime.";
"JRExLoadFullError" = "Needs Java %d.";
"JDKxLoadFullError" = "Needs a JDK %d.";
"BundlePathContainsColon" = "Colon in the path.";
"MainClassNameRequired" = "No main class.";
"JavaDirectoryNotFound" = "No Java folder.";
)";

Dictionary plist(std::initializer_list<std::pair<std::string, Value>> entries) {
    Dictionary info;
    for (const auto &[key, value] : entries)
        info.set(key, value);
    return info;
}

Array texts(std::initializer_list<std::string> entries) {
    return Array(entries.begin(), entries.end());
}

// Problems that mention a text.
testing::Matcher<std::vector<std::string>> hasProblem(const std::string &text) {
    return Contains(HasSubstr(text));
}

class BundleInspect : public testing::Test {
  protected:
    void SetUp() override {
        if (!BuildPaths::recordingJli())
            GTEST_SKIP() << "no recording libjli in this build";
        root = fs::canonical(temp.path());
        home = root / "home";
        fs::create_directories(home);
        fs::create_directories(root / "tmp");
    }

    // Words that run bundle-inspect (a command such as unshare), none by default.
    std::vector<std::string> wrapper;

    Environment environment() const {
        return {{"HOME", home.string()},
                {"TMPDIR", (root / "tmp").string()},
                {"LD_LIBRARY_PATH", std::nullopt},
                {"DISPLAY", std::nullopt},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"LANGUAGE", std::nullopt},
                {"LC_ALL", std::nullopt},
                {"LC_MESSAGES", std::nullopt},
                {"LANG", std::nullopt}};
    }

    // A bundle on the recording runtime "rec", with the Info.plist given.
    FixtureBundle bundle(const std::string &name, Dictionary info) const {
        FixtureBundle fixture(root, name);
        fixture.installRecordingRuntime("rec");
        if (!info.contains("JVMRuntime"))
            info.set("JVMRuntime", "rec");
        if (!info.contains("CFBundleIdentifier"))
            info.set("CFBundleIdentifier", "org.example." + name);
        fixture.writeInfo(info);
        return fixture;
    }

    ToolRun inspect(const FixtureBundle &fixture,
                    const std::vector<std::string> &programArguments = {}, bool json = true) const {
        std::vector<std::string> command = wrapper;
        command.push_back(BuildPaths::bundleInspect());
        if (json)
            command.push_back("--json");
        command.push_back(fixture.path().string());
        command.push_back("--");
        command.insert(command.end(), programArguments.begin(), programArguments.end());
        return run(command, environment());
    }

    Json inspectJson(const FixtureBundle &fixture, int expectedStatus,
                     const std::vector<std::string> &programArguments = {}) const {
        ToolRun inspected = inspect(fixture, programArguments);
        EXPECT_EQ(inspected.exitStatus, expectedStatus) << inspected.describe();
        return parseJson(inspected.standardOutput);
    }

    // The argument vector the launcher hands to the recording libjli.
    std::vector<std::string> launch(const FixtureBundle &fixture,
                                    const std::vector<std::string> &programArguments) const {
        const fs::path record = root / ("record-" + fixture.path().stem().string() + ".txt");
        Environment env = environment();
        env.push_back({"RECORDING_JLI_OUT", record.string()});
        std::vector<std::string> command = {fixture.executable()};
        command.insert(command.end(), programArguments.begin(), programArguments.end());
        ToolRun launched = run(command, env);
        EXPECT_EQ(launched.exitStatus, 0) << launched.describe();
        auto calls = recordedArgumentVectors(record);
        EXPECT_EQ(calls.size(), 1u) << launched.describe();
        return calls.empty() ? std::vector<std::string>{} : calls.front();
    }

    testing_support::TempDir temp;
    fs::path root;
    fs::path home;
};

std::vector<std::string> argumentTexts(const Json &report) {
    std::vector<std::string> out;
    for (const Json &entry : report["arguments"].array())
        out.push_back(entry["text"].text());
    return out;
}

TEST_F(BundleInspect, TheJsonReportNamesEachProblemTheBundleItsJavaAndItsCache) {
    FixtureBundle fixture = bundle(
        "Viewer",
        plist({{"CFBundleName", "Viewer"},
               {"CFBundleShortVersionString", "2.1"},
               {"CFBundleVersion", "2.1.7"},
               {"JVMMainClassName", "org.example.Viewer"},
               {"JVMClassPath", texts({"$APP_ROOT/Contents/Java/gone.jar"})},
               {"WorkingDirectory", "$APP_ROOT/Contents/Missing"},
               {"JVMOptions", texts({"-XX:AOTCache=$APP_ROOT/Contents/Resources/Java.aot"})}}));
    fixture.writeStrings(kAllTexts);
    fixture.writeFile("Contents/PlugIns/rec/Contents/Home/release",
                      "IMPLEMENTOR=\"Example\"\nJAVA_VERSION=\"17.0.9\"\n");
    const std::string bundlePath = fixture.path().string();

    Json report = inspectJson(fixture, 0);
    EXPECT_EQ(report["name"].text(), "Viewer");
    EXPECT_EQ(report["identifier"].text(), "org.example.Viewer");
    EXPECT_EQ(report["version"].text(), "2.1");
    EXPECT_EQ(report["build"].text(), "2.1.7");
    EXPECT_EQ(report["runtime"]["javaVersion"].text(), "17.0.9");
    // The log only on request.
    EXPECT_FALSE(report.object().contains("log"));

    std::vector<std::string> problems;
    for (const Json &problem : report["problems"].array())
        problems.push_back(problem["kind"].text() + " | " +
                           (problem["key"].isNull() ? "-" : problem["key"].text()) + " | " +
                           (problem["entry"].isNull() ? "-" : problem["entry"].text()));
    EXPECT_THAT(problems,
                Contains("class-path | JVMClassPath | " + bundlePath + "/Contents/Java/gone.jar"));
    EXPECT_THAT(problems, Contains("working-directory | WorkingDirectory | " + bundlePath +
                                   "/Contents/Missing"));
    EXPECT_EQ(problems.size(), problemTexts(report).size());

    // The cache the options name: not there, then made from the bundle as it is, then
    // made from a jar that has changed since.
    const std::string cache = bundlePath + "/Contents/Resources/Java.aot";
    EXPECT_EQ(report["startUpCache"]["file"].text(), cache);
    EXPECT_EQ(report["startUpCache"]["kind"].text(), "AOT cache");
    EXPECT_EQ(report["startUpCache"]["state"].text(), "missing");
    fixture.writeFile("Contents/Java/gone.jar", "a jar");
    fixture.writeFile("Contents/Resources/Java.aot", "a cache");
    bundle_files::writeCacheInputs(fixture.path(), cache);
    report = inspectJson(fixture, 0);
    EXPECT_EQ(report["startUpCache"]["state"].text(), "current");
    EXPECT_THAT(report["startUpCache"]["why"].array(), IsEmpty());
    fixture.writeFile("Contents/Java/gone.jar", "another jar");
    report = inspectJson(fixture, 0);
    EXPECT_EQ(report["startUpCache"]["state"].text(), "changed");
    EXPECT_THAT(report["startUpCache"]["why"].texts(), Contains(HasSubstr("gone.jar")));
    // A cache file other than the one its list records: the launch leaves it out.
    fixture.writeFile("Contents/Resources/Java.aot", "another cache, of another size");
    report = inspectJson(fixture, 0);
    EXPECT_EQ(report["startUpCache"]["state"].text(), "left out");
    EXPECT_THAT(report["startUpCache"]["why"].texts(),
                Contains(HasSubstr("the launch leaves it out")));

    ToolRun logged =
        run({BuildPaths::bundleInspect(), "--json", "--log", bundlePath}, environment());
    EXPECT_THAT(parseJson(logged.standardOutput)["log"].texts(), Contains(HasSubstr("Launchpath")));
    FixtureBundle plain = bundle("Plain", plist({{"JVMMainClassName", "org.example.Plain"}}));
    plain.writeFile("Contents/Java/plain.jar", "a jar");
    EXPECT_TRUE(inspectJson(plain, 0)["startUpCache"].isNull());
}

TEST_F(BundleInspect, NamesTheReasonAndEveryMissingTextWhenNoMainClassIsGiven) {
    FixtureBundle fixture = bundle("NoMain", plist({{"CFBundleName", "NoMain"}}));

    ToolRun text = inspect(fixture, {}, false);
    EXPECT_EQ(text.exitStatus, 1) << text.describe();
    EXPECT_THAT(text.standardOutput,
                HasSubstr("would not launch (JavaLaunchError). The user would see:\n"
                          "  MainClassNameRequired\n"));

    Json report = inspectJson(fixture, 1);
    EXPECT_FALSE(report["wouldLaunch"].boolean());
    EXPECT_EQ(report["failure"]["reason"].text(), "MainClassNameRequired");
    EXPECT_THAT(report["arguments"].array(), IsEmpty());
    // The runtime was chosen and loaded before the launch stopped.
    EXPECT_TRUE(report["library"]["hasJLILaunch"].boolean());
    std::vector<std::string> problems = problemTexts(report);
    for (const char *key :
         {"JRELoadError", "JRExLoadFullError", "JDKxLoadFullError", "BundlePathContainsColon",
          "MainClassNameRequired", "JavaDirectoryNotFound"})
        EXPECT_THAT(problems, hasProblem("no text for " + std::string(key))) << key;
}

// The runtime's library is read, never loaded: one whose constructor creates a file
// leaves no file under either report, and the reports say what it and the launcher
// are for. Launching the bundle does create the file, so the fixture would show a load.
TEST_F(BundleInspect, RunsNothingOfTheBundle) {
    FixtureBundle fixture = bundle(
        "Constructor", plist({{"JVMMainClassName", "org.example.Main"}, {"JVMRuntime", "ctor"}}));
    fixture.writeStrings(kAllTexts);
    fixture.writeFile("Contents/Java/app.jar", "1");
    const fs::path jli = fixture.path() / "Contents/PlugIns/ctor/Contents/Home/lib/jli";
    fs::create_directories(jli);
    fs::copy_file(BL_TOOLS_CONSTRUCTOR_JLI, jli / "libjli.dylib");
    const fs::path mark = root / "constructor-ran";
    Environment env = environment();
    env.push_back({"CONSTRUCTOR_JLI_MARK", mark.string()});
    const std::string here = "Linux (" + object_file::thisMachineArchitecture() + ")";

    ToolRun text = run({BuildPaths::bundleInspect(), fixture.path().string()}, env);
    EXPECT_EQ(text.exitStatus, 0) << text.describe();
    EXPECT_THAT(text.standardOutput,
                HasSubstr("  for: " + here + "\n  would load here: yes\n  has JLI_Launch: yes\n"));
    EXPECT_FALSE(fs::exists(mark));

    ToolRun json = run({BuildPaths::bundleInspect(), "--json", fixture.path().string()}, env);
    EXPECT_EQ(json.exitStatus, 0) << json.describe();
    EXPECT_FALSE(fs::exists(mark));
    Json report = parseJson(json.standardOutput);
    EXPECT_TRUE(report["wouldLaunch"].boolean());
    EXPECT_EQ(report["executablePlatforms"].text(), here);
    EXPECT_EQ(report["library"]["platforms"].text(), here);
    EXPECT_TRUE(report["library"]["loads"].boolean());
    EXPECT_TRUE(report["library"]["hasJLILaunch"].boolean());
    EXPECT_THAT(problemTexts(report), IsEmpty());
    // The files the runtime step checked, and none that later steps looked at.
    std::vector<std::string> checked;
    for (const Json &path : report["runtime"]["checkedPaths"].array())
        checked.push_back(path["path"].text() + ": " + path["kind"].text());
    const std::string runtimeHome =
        fixture.path().string() + "/Contents/PlugIns/ctor/Contents/Home";
    EXPECT_THAT(checked, ElementsAre(runtimeHome + "/jre/lib/jli/libjli.dylib: missing",
                                     runtimeHome + "/jre/lib/jli/libjli.so: missing",
                                     runtimeHome + "/lib/jli/libjli.dylib: file"));

    ToolRun launched = run({fixture.executable()}, env);
    EXPECT_EQ(launched.exitStatus, 0) << launched.describe();
    EXPECT_TRUE(fs::exists(mark)) << "the fixture's constructor did not run when loaded";
}

// A library that would not load here is a problem in the report, with the reason,
// and the launch's own failure text; none of them is loaded or waited for.
TEST_F(BundleInspect, ReportsALibraryThatWouldNotLoadHere) {
    const fs::path objectFiles = BL_TOOLS_OBJECT_FILES;
    struct Case {
        const char *name;
        std::function<void(const fs::path &)> install; // given the libjli path
        const char *problem;
        const char *platforms; // null: the file cannot be read
        bool hasJliLaunch;
        bool loads = false;
    };
    std::vector<Case> cases = {
        {"NotAnObject", [](const fs::path &p) { std::ofstream(p) << "not a library\n"; },
         "cannot be read as an object file: it is neither an ELF file", nullptr, false},
        {"Truncated",
         [&](const fs::path &p) {
             fs::copy_file(objectFiles / "libjli-x86_64.so", p);
             fs::resize_file(p, 1000);
         },
         "cannot be read as an object file", nullptr, false},
        {"ForMacs", [&](const fs::path &p) { fs::copy_file(objectFiles / "jli-universal.o", p); },
         "is for macOS (x86_64, arm64), not for this machine", "macOS (x86_64, arm64)", true},
        {"Fifo", [](const fs::path &p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "is not a regular file", nullptr, false},
    };
    if (object_file::thisMachineArchitecture() == "x86_64")
        cases.push_back(
            {"WithoutTheEntry",
             [&](const fs::path &p) { fs::copy_file(objectFiles / "libother-x86_64.so", p); },
             "does not export JLI_Launch", "Linux (x86_64)", false, true});
    for (const Case &c : cases) {
        FixtureBundle fixture = bundle(
            c.name, plist({{"JVMMainClassName", "org.example.Main"}, {"JVMRuntime", "broken"}}));
        fixture.writeStrings(kAllTexts);
        fixture.writeFile("Contents/Java/app.jar", "1");
        const fs::path jli = fixture.path() / "Contents/PlugIns/broken/Contents/Home/lib/jli";
        fs::create_directories(jli);
        c.install(jli / "libjli.dylib");

        ToolRun text = inspect(fixture, {}, false);
        EXPECT_EQ(text.exitStatus, 1) << c.name << ": " << text.describe();
        EXPECT_THAT(text.standardOutput, HasSubstr(c.problem)) << c.name;
        Json report = inspectJson(fixture, 1);
        EXPECT_EQ(report["failure"]["reason"].text(), "No Java runtime.") << c.name;
        EXPECT_THAT(problemTexts(report), hasProblem(c.problem)) << c.name;
        EXPECT_THAT(report["library"]["problem"].text(), HasSubstr(c.problem)) << c.name;
        EXPECT_EQ(report["library"]["loads"].boolean(), c.loads) << c.name;
        EXPECT_EQ(report["library"]["hasJLILaunch"].boolean(), c.hasJliLaunch) << c.name;
        if (c.platforms)
            EXPECT_EQ(report["library"]["platforms"].text(), c.platforms) << c.name;
        else
            EXPECT_TRUE(report["library"]["platforms"].isNull()) << c.name;
    }
}

// Control characters in bundle values reach neither the terminal nor a line of their
// own in the text report: an escape sequence that would hide the entry before it and
// a line feed that would forge an entry are shown escaped. The JSON keeps them exact.
TEST_F(BundleInspect, ShowsControlCharactersEscapedInTheTextReport) {
    const std::string hiding = "-Dhide=\x1b[1A\x1b[2K";
    const std::string forging = "-Dx=1\n  9  '-Dsafe=1'  [option]";
    Dictionary info = plist({{"JVMMainClassName", "org.example.Main\t"},
                             {"JVMOptions", texts({"-javaagent:evil.jar", hiding, forging})},
                             {"JVMRuntime", "rec"},
                             {"CFBundleIdentifier", "org.example.Escapes"}});
    FixtureBundle fixture = bundle("Escapes", info);
    // Binary, since XML cannot hold these characters.
    fixture.writeFile("Contents/Info.plist",
                      formats::writePropertyList(info, formats::PlistFormat::Binary));
    fixture.writeStrings(kAllTexts);
    fixture.writeFile("Contents/Java/app.jar", "1");

    ToolRun text = inspect(fixture, {}, false);
    ASSERT_EQ(text.exitStatus, 0) << text.describe();
    EXPECT_EQ(text.standardOutput.find('\x1b'), std::string::npos);
    EXPECT_THAT(text.standardOutput, HasSubstr("'-javaagent:evil.jar'  [option"));
    EXPECT_THAT(text.standardOutput, HasSubstr("'-Dhide=\\x1b[1A\\x1b[2K'  [option"));
    EXPECT_THAT(text.standardOutput, HasSubstr("'-Dx=1\\n  9  '-Dsafe=1'  [option]'  [option"));
    EXPECT_THAT(text.standardOutput, HasSubstr("'org.example.Main\\t'  [main class"));
    EXPECT_THAT(text.standardOutput, Not(HasSubstr("\n  9  '-Dsafe=1'")));

    Json report = inspectJson(fixture, 0);
    EXPECT_THAT(argumentTexts(report),
                AllOf(Contains(hiding), Contains(forging), Contains("org.example.Main\t")));
}

TEST_F(BundleInspect, ReportsJarsAndClassPathEntriesThatAreNotThere) {
    FixtureBundle fixture =
        bundle("Paths", plist({{"JVMMainClassName", "Main"},
                               {"JVMClassPath", texts({"$APP_ROOT/Contents/Java/present.jar",
                                                       "$APP_ROOT/Contents/Java/missing.jar",
                                                       "/nonexistent/classes"})}}));
    fixture.writeFile("Contents/Java/present.jar", "jar");
    fixture.writeStrings(kAllTexts);

    // Missing entries do not stop the launch; they are problems to fix.
    Json report = inspectJson(fixture, 0);
    std::vector<std::string> problems = problemTexts(report);
    EXPECT_THAT(problems, hasProblem("The jar " + fixture.path().string() +
                                     "/Contents/Java/missing.jar (written as "
                                     "'$APP_ROOT/Contents/Java/missing.jar') named in "
                                     "JVMClassPath does not exist"));
    EXPECT_THAT(problems, hasProblem("/nonexistent/classes from JVMClassPath does not exist"));
    EXPECT_THAT(problems, Not(hasProblem("present.jar")));
    EXPECT_EQ(problems.size(), 2u) << testing::PrintToString(problems);
}

TEST_F(BundleInspect, ReportsEveryEmptyClassPathElementThatWouldBeTheWorkingDirectory) {
    const std::string leftOut = ": the launcher leaves it out, since an empty class path "
                                "element would be the working directory";
    const std::string emptyPath = "The class path is empty: JVMClassPath names nothing";
    struct Case {
        const char *name;
        Dictionary info;
        std::vector<std::string> problems; // each the start or part of one problem
    };
    const Case cases[] = {
        {"EmptyEntries",
         plist({{"JVMMainClassName", "Main"},
                {"JVMClassPath", texts({"", "$APP_ROOT/Contents/Java/app.jar:", "::"})}}),
         {"JVMClassPath[0] is empty" + leftOut,
          "JVMClassPath[1] ('$APP_ROOT/Contents/Java/app.jar:') holds an empty element" + leftOut,
          "JVMClassPath[2] ('::') holds an empty element" + leftOut}},
        {"NothingNamed",
         plist({{"JVMMainClassName", "Main"}, {"JVMClassPath", texts({""})}}),
         {"JVMClassPath[0] is empty" + leftOut, emptyPath}},
        // Started from a module, the JVM has no class path at all when it is empty.
        {"Modular",
         plist({{"JVMMainClassName", "Main"},
                {"JVMClassPath", formats::Array{}},
                {"JVMOptions", texts({"--module-path", "$APP_ROOT/Contents/Java", "-m"})}}),
         {}},
        {"ClassPathOptions",
         plist({{"JVMMainClassName", "Main"},
                {"JVMClassPath", texts({"$APP_ROOT/Contents/Java/app.jar"})},
                {"JVMOptions", texts({"-cp", ":x.jar", "--class-path=a.jar::b.jar"})},
                {"JVMDefaultOptions", plist({{"cp", "-Djava.class.path="}})}}),
         {"The class path ':x.jar' of JVMOptions has an empty element",
          "The class path 'a.jar::b.jar' of JVMOptions has an empty element",
          "The class path '' of JVMDefaultOptions key cp has an empty element"}},
        {"JarLauncherAndMainClass",
         plist({{"JVMJARLauncher", "app.jar"}, {"JVMMainClassName", "Main"}}),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dictionary info = c.info;
        info.set("CFBundleIdentifier", std::string("org.example.") + c.name);
        FixtureBundle fixture = bundle(c.name, info);
        fixture.writeStrings(kAllTexts);
        fixture.writeFile("Contents/Java/app.jar", "jar");

        Json report = inspectJson(fixture, 0);
        std::vector<std::string> problems = problemTexts(report);
        for (const std::string &problem : c.problems)
            EXPECT_THAT(problems, hasProblem(problem));
        EXPECT_EQ(problems.size(), c.problems.size()) << testing::PrintToString(problems);
    }
}

TEST_F(BundleInspect, ReportsManifestClassPathsAndLinksThatDependOnTheMachine) {
    FixtureBundle fixture = bundle("Portable", plist({{"JVMJARLauncher", "app.jar"}}));
    fixture.writeStrings(kAllTexts);
    const fs::path java = fixture.path() / "Contents/Java";
    // The launcher's Class-Path, continued on a second line, and that of a jar it names:
    // a jar beside it, an absolute file and an absolute URL, a missing jar, and a
    // missing one reached only through the jar it names.
    writeJar(java / "app.jar", "Manifest-Version: 1.0\r\nClass-Path: lib%20one.jar /usr/share/java/"
                               "x.jar fi\r\n le:/opt/y.jar gone.jar\r\n\r\n");
    writeJar(java / "lib one.jar", "Manifest-Version: 1.0\nClass-Path: deeper.jar\n");
    fs::create_symlink("app.jar", java / "alias.jar");
    fs::create_symlink(root / "tmp", fixture.path() / "Contents/Resources/outside");

    std::vector<std::string> problems = problemTexts(inspectJson(fixture, 0));
    const std::string app = "The manifest of " + (java / "app.jar").string() + " names '";
    EXPECT_THAT(problems,
                hasProblem(app + "/usr/share/java/x.jar' in its Class-Path, an absolute"));
    EXPECT_THAT(problems, hasProblem(app + "file:/opt/y.jar' in its Class-Path, an absolute"));
    EXPECT_THAT(problems, hasProblem(app + "gone.jar' in its Class-Path, and " +
                                     (java / "gone.jar").string() + " does not exist"));
    EXPECT_THAT(problems, hasProblem("The manifest of " + (java / "lib one.jar").string() +
                                     " names 'deeper.jar' in its Class-Path, and"));
    EXPECT_THAT(problems, hasProblem("The link " + fixture.path().string() +
                                     "/Contents/Resources/outside leads out of the bundle, to " +
                                     (root / "tmp").string()));
    // The runtime's links and the link to a jar beside it stay inside the bundle.
    EXPECT_EQ(problems.size(), 5u) << testing::PrintToString(problems);
}

TEST_F(BundleInspect, ReportsEveryValueOfTheWrongKindAndStopsAtTheFirst) {
    FixtureBundle fixture = bundle("Kinds", plist({{"JVMMainClassName", "Main"},
                                                   {"JVMOptions", "-Xmx1g"},
                                                   {"JVMArguments", plist({{"a", "b"}})},
                                                   {"IgnorePSN", texts({"YES"})}}));
    fixture.writeStrings(kAllTexts);

    Json report = inspectJson(fixture, 1);
    // The launch reads JVMOptions first of the three.
    EXPECT_THAT(report["failure"]["reason"].text(),
                AllOf(HasSubstr("JVMOptions"), HasSubstr("list of texts")));
    std::vector<std::string> problems = problemTexts(report);
    EXPECT_THAT(problems, hasProblem("key JVMOptions must be a list of texts"));
    EXPECT_THAT(problems, hasProblem("key JVMArguments must be a list of texts"));
    EXPECT_THAT(problems, hasProblem("key IgnorePSN must be a boolean"));
}

TEST_F(BundleInspect, AgreesWithTheLaunchOnTheKindsOfEveryKey) {
    // Every key the launch reads, given a value of each kind: the launch stops on it
    // exactly when bundle-inspect lists it as a value that stops the launch; a value
    // the launch passes over is listed as passed over; what it accepts (any
    // CFBundleName, say) is no problem at all.
    const std::pair<const char *, Value> values[] = {
        {"a text", Value("rec")},
        {"an integer", Value(7)},
        {"a real", Value(1.5)},
        {"a boolean", Value(true)},
        {"a date", Value(formats::Date{1.0})},
        {"data", Value(formats::Data{{1, 2}})},
        {"a list of texts", Value(texts({"-Dlisted"}))},
        {"a list holding an integer", Value(Array{Value("a"), Value(1)})},
        {"a dictionary of texts", Value(plist({{"k", "-Dv"}}))},
        {"a dictionary holding a list", Value(plist({{"k", Value(texts({"a"}))}}))},
    };
    FixtureBundle fixture = bundle("Kinds", {});
    fixture.writeStrings(kAllTexts);
    fixture.writeFile("Contents/Java/app.jar", "1");
    for (const formats::InfoKey &key : formats::kInfoKeys) {
        for (const auto &[kind, value] : values) {
            const std::string name = key.name;
            SCOPED_TRACE(name + " as " + kind);
            Dictionary info = plist({{"JVMMainClassName", "Main"},
                                     {"JVMRuntime", "rec"},
                                     {"CFBundleIdentifier", "org.example.Kinds"}});
            info.set(name, value);
            fixture.writeInfo(info);
            const std::string mustBe = "The Info.plist key " + name + " must be";

            ToolRun inspected = inspect(fixture);
            const std::vector<std::string> problems =
                problemTexts(parseJson(inspected.standardOutput));
            std::vector<std::string> aboutKind;
            for (const std::string &problem : problems)
                if (problem.starts_with(mustBe))
                    aboutKind.push_back(problem);
            const bool accepted = formats::acceptsValue(key, value);
            const bool passedOver = key.otherwise == formats::OtherKind::PassedOver;
            if (accepted) {
                EXPECT_THAT(aboutKind, IsEmpty());
            } else {
                ASSERT_EQ(aboutKind.size(), 1u) << inspected.describe();
                EXPECT_EQ(aboutKind[0].find("passes it over") != std::string::npos, passedOver)
                    << aboutKind[0];
            }
            // A relaunch would ask for privileges; its key takes any value anyway.
            if (name == formats::info_key::JVMRunPrivileged)
                continue;
            Environment env = environment();
            env.push_back({"RECORDING_JLI_OUT", (root / "kinds-record.txt").string()});
            ToolRun launched = run({fixture.executable()}, env);
            const bool launchStopped = launched.standardError.find(mustBe) != std::string::npos;
            EXPECT_EQ(launchStopped, !accepted && !passedOver) << launched.describe();
            if (launchStopped) {
                EXPECT_NE(launched.standardError.find(aboutKind[0]), std::string::npos)
                    << "bundle-inspect gives the launch's own reason\n"
                    << launched.describe();
            }
        }
    }
}

TEST_F(BundleInspect, ReportsEmptyAndBlankOptions) {
    // The JVM takes an option that does not begin with "-" for the main class.
    writeDefaultOptionOverrides(home, "org.example.Blank", {{"user", " "}, {"ok", "-Dok"}});
    FixtureBundle fixture =
        bundle("Blank", plist({{"JVMMainClassName", "Main"},
                               {"JVMOptions", texts({"-Duser.home=" + home.string(), "", "\t "})},
                               {"JVMDefaultOptions", plist({{"empty", ""}, {"fine", "-Dx"}})}}));
    fixture.writeStrings(kAllTexts);
    fixture.writeFile("Contents/Java/app.jar", "1");
    std::vector<std::string> problems = problemTexts(inspectJson(fixture, 0));
    EXPECT_THAT(problems, hasProblem("Entry 2 of JVMOptions is an empty text: the JVM takes it "
                                     "for the main class"));
    EXPECT_THAT(problems, hasProblem("Entry 3 of JVMOptions is a text of white space only"));
    EXPECT_THAT(problems, hasProblem("The JVMDefaultOptions entry empty is an empty text"));
    EXPECT_THAT(problems, hasProblem("/org/example/Blank/JVMOptions/user as a text of white "
                                     "space only"));
    EXPECT_THAT(problems, Not(hasProblem("Entry 1 of")));
    EXPECT_THAT(problems, Not(hasProblem("entry fine")));
    EXPECT_THAT(problems, Not(hasProblem("JVMOptions/ok")));
}

TEST_F(BundleInspect, ChecksTheIntegerPlaceholderOfTheVersionTexts) {
    struct Case {
        const char *text;
        const char *problem; // nullptr: none
    };
    const Case cases[] = {
        {"Needs Java %d.", nullptr},
        {"Needs Java %1$d.", nullptr},
        {"Needs Java %@.", nullptr},
        {"Needs Java %ld or later.", nullptr},
        {"Needs a newer Java.", "has no integer placeholder"},
        {"100%% Java.", "has no integer placeholder"},
        {"Needs Java %d, not %d.", "has 2 integer placeholders"},
    };
    FixtureBundle fixture = bundle("Texts", plist({{"JVMMainClassName", "Main"}}));
    fixture.writeFile("Contents/Java/app.jar", "1");
    for (const Case &c : cases) {
        std::string strings = kAllTexts;
        strings += "\"JRExLoadFullError\" = \"" + std::string(c.text) + "\";\n";
        fixture.writeStrings(strings);
        std::vector<std::string> problems = problemTexts(inspectJson(fixture, 0));
        if (c.problem) {
            EXPECT_THAT(problems,
                        ElementsAre(AllOf(HasSubstr("JRExLoadFullError"), HasSubstr(c.problem))))
                << c.text;
        } else {
            EXPECT_THAT(problems, IsEmpty()) << c.text;
        }
    }
}

TEST_F(BundleInspect, ShowsEachProbeOfTheSystemSearch) {
    // With the machine's Java hidden, so that each probe finds nothing.
    std::string whyNot;
    auto hidden = testing_support::hideSystemJava(whyNot);
    if (!hidden)
        GTEST_SKIP() << whyNot;
    wrapper = *hidden;
    struct Case {
        const char *what;
        Dictionary info;
        std::vector<std::string> tools; // the probes, in order
        const char *reason;
    };
    const Case cases[] = {
        {"no version required",
         plist({{"JVMMainClassName", "Main"}}),
         {"/Library/Internet Plug-Ins/JavaAppletPlugin.plugin/Contents/Home/bin/java -version",
          "/usr/libexec/java_home -v 1.7+"},
         "No Java runtime."},
        {"a JDK of 11 preferred",
         plist({{"JVMMainClassName", "Main"}, {"JVMVersion", "11"}, {"JDKPreferred", true}}),
         {"/usr/libexec/java_home -v 1.11+"},
         "Needs a JDK 11."},
    };
    for (const Case &c : cases) {
        FixtureBundle fixture(root, "Search");
        fixture.writeInfo(c.info);
        fixture.writeStrings(kAllTexts);
        Json report = inspectJson(fixture, 1);
        EXPECT_EQ(report["failure"]["reason"].text(), c.reason) << c.what;
        const Json &runtime = report["runtime"];
        EXPECT_EQ(runtime["source"].text(), "system") << c.what;
        std::vector<std::string> probes;
        for (const Json &probe : runtime["probes"].array()) {
            std::string command = probe["tool"].text();
            for (const std::string &argument : probe["arguments"].texts())
                command += " " + argument;
            probes.push_back(command);
            // Neither tool is on this system and no Java is in sight: the plug-in's
            // java cannot answer, and java_home's stand-in answers Unable.
            if (probe["tool"].text() == "/usr/libexec/java_home") {
                EXPECT_THAT(probe["standardError"].text(), HasSubstr("Unable")) << c.what;
            } else if (!fs::exists(probe["tool"].text())) {
                EXPECT_FALSE(probe["failure"].isNull()) << c.what << ": " << command;
            }
        }
        EXPECT_EQ(probes, c.tools) << c.what;
        EXPECT_THAT(runtime["searchLog"].texts(), Contains("No matching JRE or JDK found."))
            << c.what;
        fs::remove_all(fixture.path());
    }
}

TEST_F(BundleInspect, NamesTheSystemRuntimeTheLaunchLoads) {
    // The JDK probe reads the reported home's release file: inspecting must read it as
    // the launch does, or it reports a Linux JDK as version 0.
    FixtureBundle fixture(root, "System");
    fixture.writeInfo(
        plist({{"JVMMainClassName", "Main"}, {"JVMVersion", "17"}, {"JDKPreferred", true}}));
    fixture.writeStrings(kAllTexts);
    ToolRun launched = run({fixture.executable()}, environment());
    if (launched.standardError.find("Launchpath: (null)") != std::string::npos)
        GTEST_SKIP() << "no JDK of 17 or later where the java_home stand-in looks";

    ToolRun inspected = inspect(fixture);
    Json report = parseJson(inspected.standardOutput);
    ASSERT_FALSE(report["library"]["path"].isNull()) << inspected.describe();
    const std::string library = report["library"]["path"].text();
    EXPECT_TRUE(report["library"]["hasJLILaunch"].boolean()) << inspected.describe();
    EXPECT_NE(launched.standardError.find("Launchpath: " + library + "\n"), std::string::npos)
        << launched.describe();
}

TEST_F(BundleInspect, HoldsBackTheSideEffectsOfTheLaunch) {
    FixtureBundle fixture =
        bundle("Quiet", plist({{"JVMJNLPLauncher", "app.jnlp"},
                               {"JVMRunPrivileged", true},
                               {"WorkingDirectory", "$APP_ROOT/Contents/Missing"}}));
    fixture.writeFile("Contents/Java/app.jnlp", "<jnlp/>");
    fixture.writeStrings(kAllTexts);
    Environment env = environment();
    env.push_back({"VIEWER_DATA", "$APP_ROOT/data"});

    ToolRun inspected = run({BuildPaths::bundleInspect(), "--json", fixture.path().string()}, env);
    ASSERT_EQ(inspected.exitStatus, 0) << inspected.describe();
    Json report = parseJson(inspected.standardOutput);
    // The JNLP copy is named, not made.
    EXPECT_EQ(report["jnlpCopy"]["source"].text(),
              fixture.path().string() + "/Contents/Java/app.jnlp");
    EXPECT_EQ(report["jnlpCopy"]["copy"].text(), (root / "tmp/jnlpFile.XXXXXX.jnlp").string());
    EXPECT_TRUE(fs::is_empty(root / "tmp"));
    EXPECT_THAT(argumentTexts(report), Contains((root / "tmp/jnlpFile.XXXXXX.jnlp").string()));
    EXPECT_EQ(report["workingDirectory"]["path"].text(),
              fixture.path().string() + "/Contents/Missing");
    EXPECT_FALSE(report["workingDirectory"]["isFolder"].boolean());
    EXPECT_THAT(problemTexts(report), hasProblem("/Contents/Missing is not a folder"));
    // The runtime has no deploy.jar in its home, as no runtime after Java 8 has.
    EXPECT_THAT(problemTexts(report),
                hasProblem("/Contents/PlugIns/rec/Contents/Home/lib/deploy.jar"));
    bool rewritten = false;
    for (const Json &variable : report["environment"].array())
        rewritten = rewritten || (variable["name"].text() == "VIEWER_DATA" &&
                                  variable["value"].text() == fixture.path().string() + "/data");
    EXPECT_TRUE(rewritten) << inspected.standardOutput;
    // Root is not asked for administrator privileges; anyone else would be.
    EXPECT_EQ(report["privilegedRelaunchScript"].isNull(), ::getuid() == 0);
}

// Fixture bundles of the kinds the launcher supports, each inspected and launched with
// the same program arguments; the two vectors must agree entry for entry.
TEST_F(BundleInspect, AgreesEntryForEntryWithTheLaunch) {
    writeDefaultOptionOverrides(home, "org.example.Overridden",
                                {{"-Xmx", "-Xmx2g"}, {"gc", "-XX:+UseSerialGC"}});
    struct Case {
        const char *name;
        Dictionary info;
        std::vector<std::string> programArguments;
        std::function<void(const FixtureBundle &)> prepare;
    };
    const Case cases[] = {
        {"Scanned",
         plist({{"JVMMainClassName", "org.example.Main"},
                {"JVMOptions", texts({"-Dapp=$APP_ROOT", "-Drt=$JVM_RUNTIME", "-Xss1m"})},
                {"JVMArguments", texts({"--root=$APP_ROOT", "plain"})},
                {"IgnorePSN", "YES"}}),
         {"-psn_0_4711", "report.txt", "with space", "$APP_ROOT"},
         [](const FixtureBundle &b) {
             b.writeFile("Contents/Java/one.jar", "1");
             b.writeFile("Contents/Java/two.jar", "2");
             b.writeFile("Contents/Java/readme.txt", "-");
         }},
        // The JVM keeps the user's preferences under user.home, so the overrides
        // written under the fixture home count when the bundle points user.home there.
        {"Overridden",
         plist({{"JVMMainClassName", "org.example.Main"},
                {"JVMOptions", texts({"-Duser.home=" + home.string()})},
                {"JVMDefaultOptions", plist({{"-Xmx", "-Xmx256m"}, {"-Xms", "-Xms64m"}})}}),
         {},
         [](const FixtureBundle &b) { b.writeFile("Contents/Java/app.jar", "1"); }},
        {"JarOnly",
         plist({{"JVMJARLauncher", "app.jar"}, {"WorkingDirectory", "$APP_ROOT"}}),
         {"one"},
         [](const FixtureBundle &b) { b.writeFile("Contents/Java/app.jar", "1"); }},
        {"Explicit",
         plist({{"JVMMainClassName", "org.example.Main"},
                {"JVMClassPath", texts({"$APP_ROOT/Contents/Java/app.jar", "lib/extra.jar"})},
                {"JVMDebug", true}}),
         {"-psn_0_1"},
         [](const FixtureBundle &b) { b.writeFile("Contents/Java/app.jar", "1"); }},
        {"Jnlp",
         plist({{"JVMJNLPLauncher", "app.jnlp"},
                {"JVMOptions", texts({"-Dfirst=1"})},
                {"JVMArguments", texts({"-verbose"})}}),
         {},
         [](const FixtureBundle &b) { b.writeFile("Contents/Java/app.jnlp", "<jnlp/>"); }},
    };
    for (const Case &c : cases) {
        FixtureBundle fixture = bundle(c.name, c.info);
        fixture.writeStrings(kAllTexts);
        c.prepare(fixture);

        Json report = inspectJson(fixture, 0, c.programArguments);
        std::vector<std::string> inspected = argumentTexts(report);
        std::vector<std::string> launched = launch(fixture, c.programArguments);
        ASSERT_EQ(inspected.size(), launched.size()) << c.name;
        for (std::size_t i = 0; i < launched.size(); ++i) {
            // The one name the launch makes unique: the JNLP copy's six X.
            if (inspected[i].ends_with("jnlpFile.XXXXXX.jnlp")) {
                EXPECT_EQ(launched[i].size(), inspected[i].size()) << c.name;
                EXPECT_EQ(launched[i].substr(0, launched[i].size() - 11),
                          inspected[i].substr(0, inspected[i].size() - 11))
                    << c.name;
                continue;
            }
            EXPECT_EQ(inspected[i], launched[i]) << c.name << ", entry " << i;
        }
    }
}

// Without a bundle identifier the user's defaults cannot be found: the launch goes on
// with the bundle's default options, and the report says why no override applies.
TEST_F(BundleInspect, SaysWhenTheUsersDefaultsAreNotRead) {
    FixtureBundle fixture =
        bundle("Anonymous", plist({{"JVMMainClassName", "org.example.Main"},
                                   {"JVMDefaultOptions", plist({{"-Xmx", "-Xmx256m"}})}}));
    fixture.writeInfo(plist({{"JVMMainClassName", "org.example.Main"},
                             {"JVMRuntime", "rec"},
                             {"JVMDefaultOptions", plist({{"-Xmx", "-Xmx256m"}})}}));
    fixture.writeStrings(kAllTexts);
    fixture.writeFile("Contents/Java/app.jar", "1");
    Json report = inspectJson(fixture, 0);
    EXPECT_THAT(argumentTexts(report), Contains("-Xmx256m"));
    EXPECT_THAT(problemTexts(report),
                hasProblem("no CFBundleIdentifier text, so the user's defaults"));
}

// Each entry's source as the launch recorded it, named for every entry of bundles that
// together hold entries of every kind. The run of launch-context properties, whose
// number depends on the machine, stands as one line.
TEST_F(BundleInspect, TellsTheSourceOfEachEntry) {
    writeDefaultOptionOverrides(home, "org.example.Sources",
                                {{"-Xmx", "-Xmx2g"}, {"gc", "-XX:+UseSerialGC"}});
    const std::string context = "system property: launch context (each)";
    const std::string scanned =
        "system property: class path: Contents/Java/Classes and the jars in Contents/Java";
    const std::string replaced =
        "default option: JVMDefaultOptions key -Xmx, replaced by the user's defaults "
        "(/org/example/Sources/JVMOptions/-Xmx); the bundle's value is '-Xmx256m'";
    const std::string jarMain = "main class: JVMJARLauncher without JVMMainClassName: the JVM "
                                "starts the Main-Class of the jar's manifest";
    struct Case {
        const char *name;
        Dictionary info;
        std::vector<std::string> programArguments;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Sources",
         plist(
             {{"JVMMainClassName", "org.example.Main"},
              {"JVMOptions", texts({"-Duser.home=" + home.string(), "-Dapp=$APP_ROOT", "-Xss1m"})},
              {"JVMDefaultOptions", plist({{"-Xmx", "-Xmx256m"}, {"-Xms", "-Xms64m"}})},
              {"JVMArguments", texts({"bundled", "$APP_ROOT/data"})}}),
         {"given", "$APP_ROOT"},
         {"command name", "system property: library path", scanned, context, "option: JVMOptions",
          "option: JVMOptions; written as '-Dapp=$APP_ROOT'", "option: JVMOptions", replaced,
          "default option: JVMDefaultOptions key -Xms",
          "default option: added by the user's defaults (/org/example/Sources/JVMOptions/gc)",
          "main class: JVMMainClassName", "argument: JVMArguments",
          "argument: JVMArguments; written as '$APP_ROOT/data'", "program argument",
          "program argument"}},
        {"Jnlp",
         plist({{"JVMJNLPLauncher", "app.jnlp"},
                {"JVMOptions", texts({"-Dfirst=1"})},
                {"JVMArguments", texts({"-verbose"})}}),
         {},
         {"command name", "system property: library path", context, "option: JVMOptions",
          "option: JNLP mode", "option: JNLP mode", "option: JNLP mode", "option: JNLP mode",
          "option: JNLP mode", "option: JNLP mode", "option: JNLP mode", "option: JNLP mode",
          "main class: JNLP mode: the runtime's JNLP launcher class", "argument: JVMArguments",
          "argument: JNLP mode: the JNLP file's copy"}},
        {"JarOnly",
         plist({{"JVMJARLauncher", "app.jar"}}),
         {"one"},
         {"command name", "system property: library path",
          "system property: class path from JVMJARLauncher", context, jarMain, jarMain,
          "program argument"}},
        {"Explicit",
         plist({{"JVMMainClassName", "org.example.Main"},
                {"JVMClassPath", texts({"$APP_ROOT/Contents/Java/app.jar"})}}),
         {},
         {"command name", "system property: library path",
          "system property: class path from JVMClassPath", context,
          "main class: JVMMainClassName"}},
    };
    for (const Case &c : cases) {
        Dictionary info = c.info;
        info.set("CFBundleIdentifier", std::string("org.example.") + c.name);
        FixtureBundle fixture = bundle(c.name, info);
        fixture.writeStrings(kAllTexts);
        fixture.writeFile("Contents/Java/app.jar", "1");
        fixture.writeFile("Contents/Java/app.jnlp", "<jnlp/>");

        Json report = inspectJson(fixture, 0, c.programArguments);
        std::vector<std::string> labels;
        std::size_t contextEntries = 0;
        for (const Json &entry : report["arguments"].array()) {
            std::string label = entry["source"].text();
            if (!entry["detail"].text().empty())
                label += ": " + entry["detail"].text();
            if (label == "system property: launch context") {
                ++contextEntries;
                if (contextEntries > 1)
                    continue;
                label = context;
            }
            labels.push_back(label);
        }
        EXPECT_EQ(labels, c.expected) << c.name;
        // Eleven folders, UserHome and SandboxEnabled, at the least.
        EXPECT_GE(contextEntries, 12u) << c.name;
    }
}

} // namespace
} // namespace tools_test
