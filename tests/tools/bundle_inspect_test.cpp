// bundle-inspect run for real on fixture bundles: its verdict, its problems, and an
// argument vector that agrees entry for entry with what the launcher hands to the
// recording libjli for the same bundle.
#include "jar_writer.hpp"
#include "json_reader.hpp"
#include "support/temp_dir.hpp"
#include "tool_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace fs = std::filesystem;
using platform::Array;
using platform::Dictionary;
using platform::Value;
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
        std::vector<std::string> command = {BuildPaths::bundleInspect()};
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

std::vector<std::string> argumentSources(const Json &report) {
    std::vector<std::string> out;
    for (const Json &entry : report["arguments"].array())
        out.push_back(entry["source"].text());
    return out;
}

const Json *argumentWithText(const Json &report, const std::string &text) {
    for (const Json &entry : report["arguments"].array())
        if (entry["text"].text() == text)
            return &entry;
    return nullptr;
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
    std::vector<std::string> problems = report["problems"].texts();
    for (const char *key :
         {"JRELoadError", "JRExLoadFullError", "JDKxLoadFullError", "BundlePathContainsColon",
          "MainClassNameRequired", "JavaDirectoryNotFound"})
        EXPECT_THAT(problems, hasProblem("no text for " + std::string(key))) << key;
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
    std::vector<std::string> problems = report["problems"].texts();
    EXPECT_THAT(problems, hasProblem("The jar " + fixture.path().string() +
                                     "/Contents/Java/missing.jar (written as "
                                     "'$APP_ROOT/Contents/Java/missing.jar') named in "
                                     "JVMClassPath does not exist"));
    EXPECT_THAT(problems, hasProblem("/nonexistent/classes from JVMClassPath does not exist"));
    EXPECT_THAT(problems, Not(hasProblem("present.jar")));
    EXPECT_EQ(problems.size(), 2u) << testing::PrintToString(problems);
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

    std::vector<std::string> problems = inspectJson(fixture, 0)["problems"].texts();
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
    std::vector<std::string> problems = report["problems"].texts();
    EXPECT_THAT(problems, hasProblem("key JVMOptions must be a list of texts"));
    EXPECT_THAT(problems, hasProblem("key JVMArguments must be a list of texts"));
    EXPECT_THAT(problems, hasProblem("key IgnorePSN must be a boolean"));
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
        std::vector<std::string> problems = inspectJson(fixture, 0)["problems"].texts();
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
            // Neither tool is on this system; each probe says why it found nothing.
            if (!fs::exists(probe["tool"].text())) {
                EXPECT_FALSE(probe["failure"].isNull()) << c.what << ": " << command;
            }
        }
        EXPECT_EQ(probes, c.tools) << c.what;
        EXPECT_THAT(runtime["searchLog"].texts(), Contains("No matching JRE or JDK found."))
            << c.what;
        fs::remove_all(fixture.path());
    }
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
    EXPECT_THAT(report["problems"].texts(), hasProblem("/Contents/Missing is not a folder"));
    // The runtime has no deploy.jar, as no runtime after Java 8 has.
    EXPECT_THAT(report["problems"].texts(), hasProblem("/Contents/PlugIns/rec/lib/deploy.jar"));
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
        {"Overridden",
         plist({{"JVMMainClassName", "org.example.Main"},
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

TEST_F(BundleInspect, TellsTheSourceOfEachEntry) {
    writeDefaultOptionOverrides(home, "org.example.Sources",
                                {{"-Xmx", "-Xmx2g"}, {"gc", "-XX:+UseSerialGC"}});
    FixtureBundle fixture = bundle(
        "Sources", plist({{"JVMMainClassName", "org.example.Main"},
                          {"JVMOptions", texts({"-Dapp=$APP_ROOT"})},
                          {"JVMDefaultOptions", plist({{"-Xmx", "-Xmx256m"}, {"-Xms", "-Xms64m"}})},
                          {"JVMArguments", texts({"bundled"})}}));
    fixture.writeStrings(kAllTexts);
    fixture.writeFile("Contents/Java/app.jar", "1");

    Json report = inspectJson(fixture, 0, {"given"});
    std::vector<std::string> sources = argumentSources(report);
    ASSERT_GE(sources.size(), 9u);
    EXPECT_EQ(sources.front(), "command name");
    EXPECT_EQ(
        std::vector<std::string>(sources.end() - 7, sources.end()),
        (std::vector<std::string>{"option", "default option", "default option", "default option",
                                  "main class", "argument", "program argument"}));
    EXPECT_THAT(
        argumentWithText(report, "-Dapp=" + fixture.path().string())->operator[]("detail").text(),
        HasSubstr("written as '-Dapp=$APP_ROOT'"));
    EXPECT_THAT(argumentWithText(report, "-Xmx2g")->operator[]("detail").text(),
                AllOf(HasSubstr("replaced by the user's defaults"), HasSubstr("-Xmx256m")));
    EXPECT_THAT(argumentWithText(report, "-Xms64m")->operator[]("detail").text(),
                AllOf(HasSubstr("JVMDefaultOptions key -Xms"), Not(HasSubstr("user"))));
    EXPECT_THAT(argumentWithText(report, "-XX:+UseSerialGC")->operator[]("detail").text(),
                HasSubstr("added by the user's defaults"));
}

} // namespace
} // namespace tools_test
