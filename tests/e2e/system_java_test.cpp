// The system Java search on this machine's real Java, end to end: no JVMRuntime, so the
// launcher finds a runtime from JVMVersion and the preferences through the Linux
// stand-ins, loads its libjli.so and runs the Java program on it.
//
// Each launch runs in a private mount namespace whose /usr/lib/jvm holds only the
// homes a case names: the build's real JDK (kept in its own place, so that
// /usr/bin/java still leads to it), and fixture homes made of a release file, stub
// tools and a link to the real JDK's libjli.so, for versions this machine lacks.
#include "harness.hpp"
#include "support/java8_architecture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using formats::Dictionary;
using testing::ElementsAre;
using testing::StartsWith;

const std::string kLaunchTag = "int launch(char *, int, char **) ";
const std::string kJdkTag = "NSString *findJDKDylib(int, _Bool, _Bool) ";
const std::string kJvmFolder = "/usr/lib/jvm";
const std::string kTemurin25 = "temurin-25-jdk-amd64";
const std::string kStrings =
    "\"JRELoadError\" = \"No Java could be loaded.\";\n"
    "\"JRExLoadFullError\" = \"This application needs Java %d or later, which was not "
    "found.\";\n"
    "\"JDKxLoadFullError\" = \"This application needs a Java %d JDK, which was not found.\";\n";

// Builds the namespace: the real /usr/lib/jvm kept aside at $1, an empty tmpfs in its
// place, the homes named in $3 bound back from it, the fixture homes of $2 copied in,
// and the other folders the stand-in searches emptied; then runs the rest.
const char *const kNamespaceScript =
    "set -e; saved=\"$1\"; fixtures=\"$2\"; keep=\"$3\"; shift 3; "
    "mount --bind /usr/lib/jvm \"$saved\"; mount -t tmpfs tmpfs /usr/lib/jvm; "
    "for name in $keep; do mkdir \"/usr/lib/jvm/$name\"; "
    "mount --bind \"$saved/$name\" \"/usr/lib/jvm/$name\"; done; "
    "cp -a \"$fixtures\"/. /usr/lib/jvm/; "
    "for folder in /usr/lib64/jvm /usr/java /opt/java; do "
    "if [ -d \"$folder\" ]; then mount -t tmpfs tmpfs \"$folder\"; fi; done; "
    "exec \"$@\"";

void writeText(const fs::path &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

struct FixtureHome {
    std::string name;    // the folder in /usr/lib/jvm
    std::string version; // its release file's JAVA_VERSION
};

class SystemJava : public testing::Test {
  protected:
    void SetUp() override {
        if (!BuildPaths::jdkHome() || !BuildPaths::javaClasses())
            GTEST_SKIP() << "no JDK with javac was found when the tests were built";
        fs::path home = *BuildPaths::jdkHome();
        if (home.parent_path() != kJvmFolder)
            GTEST_SKIP() << "the build's JDK " << home << " is not in " << kJvmFolder;
        realJdk_ = home.filename().string();
        if (::geteuid() != 0)
            GTEST_SKIP() << "the private mount namespaces of these tests need root";
        const std::string probe =
            "unshare -m --propagation private sh -c 'mount -t tmpfs tmpfs /usr/lib/jvm' "
            ">/dev/null 2>&1";
        if (std::system(probe.c_str()) != 0)
            GTEST_SKIP() << "this machine does not allow a private mount namespace (unshare -m)";
    }

    // A bundle that runs the LaunchReport program with the Info.plist given (debugging
    // on), launched where /usr/lib/jvm holds the build's JDK, the real homes in
    // `alsoKeep` and the fixture homes.
    RunResult launch(Bundle &bundle, Dictionary info, const std::vector<FixtureHome> &fixtures,
                     const std::vector<std::string> &alsoKeep = {}) const {
        bundle.installJavaFixture();
        bundle.writeStrings("en", kStrings);
        info.set("JVMMainClassName", "LaunchReport");
        info.set("JVMDebug", "YES");
        bundle.writeInfoPlist(info);

        const fs::path saved = bundle.temp().path() / "real-jvm";
        const fs::path fixtureRoot = bundle.temp().path() / "fixture-jvm";
        fs::create_directories(saved);
        fs::create_directories(fixtureRoot);
        for (const FixtureHome &fixture : fixtures)
            makeFixtureHome(fixtureRoot / fixture.name, fixture.version);
        std::string keep = realJdk_;
        for (const std::string &name : alsoKeep)
            keep += " " + name;
        // A temporary folder of the bundle's own, removed with it: a JNLP launch leaves
        // its copy of the JNLP file there.
        const fs::path temporary = bundle.temp().mkdir("tmp");
        return bundle.run({
            .arguments = {"from the system"},
            .environment = {{"PATH", "/usr/bin:/bin"},
                            {"LAUNCH_REPORT_PROPERTIES", "java.version,java.home"},
                            {"TMPDIR", temporary.string()}},
            .wrapper = {"unshare", "-m", "--propagation", "private", "sh", "-c", kNamespaceScript,
                        "sh", saved.string(), fixtureRoot.string(), keep},
        });
    }

    std::string realJdkHome() const { return kJvmFolder + "/" + realJdk_; }

  private:
    // A JDK home as the stand-in sees one (bin/java, bin/javac, a release file), whose
    // lib/libjli.so links to the real JDK's: the runtime finds its home from the
    // library's real path, so the real JDK runs.
    void makeFixtureHome(const fs::path &home, const std::string &version) const {
        fs::create_directories(home / "bin");
        fs::create_directories(home / "lib");
        for (const char *tool : {"java", "javac"}) {
            writeText(home / "bin" / tool, "#!/bin/sh\nexit 1\n");
            fs::permissions(home / "bin" / tool,
                            fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        }
        writeText(home / "release", "JAVA_VERSION=\"" + version + "\"\n");
        fs::create_symlink(realJdkHome() + "/lib/libjli.so", home / "lib/libjli.so");
    }

    std::string realJdk_;
};

std::string launchpath(const std::string &library) {
    return kLaunchTag + "Launchpath: " + library;
}

TEST_F(SystemJava, TheVersionAndThePreferencesChooseTheRuntime) {
    const std::vector<FixtureHome> jdk21 = {{"jdk-fixture-21", "21.0.1"}};
    const std::vector<FixtureHome> jdk21And25 = {{"jdk-fixture-21", "21.0.1"},
                                                 {"jdk-fixture-25", "25.0.1"}};
    struct Case {
        const char *what;
        Dictionary info;
        std::vector<FixtureHome> fixtures;
        std::string library;                 // the libjli loaded, under /usr/lib/jvm
        std::vector<std::string> alsoLogged; // besides its Launchpath line
    };
    const std::string real = "REAL"; // stands for the build's JDK's folder
    const Case cases[] = {
        {"17: the default java answers",
         plist({{"JVMVersion", "17"}}),
         jdk21,
         real,
         {"NSString *findJREDylib(int, _Bool, _Bool) JRE version qualifies"}},
        {"11: the default java is newer, which is enough",
         plist({{"JVMVersion", "11"}}),
         jdk21,
         real,
         {}},
        {"17 with a JDK preferred: the newest JDK",
         plist({{"JVMVersion", "17+"}, {"JDKPreferred", true}}),
         jdk21,
         "jdk-fixture-21",
         {kJdkTag + "Found a Java 21.0.1 JDK", kJdkTag + "Looks like major version 21"}},
        {"21: the default java is too old, java_home answers",
         plist({{"JVMVersion", "1.21"}}),
         jdk21And25,
         "jdk-fixture-25",
         {"NSString *findJavaDylib(NSString *, _Bool, _Bool, _Bool, _Bool) No matching JRE found.",
          kJdkTag + "Found a Java 25.0.1 JDK"}},
        {"the real JDK through java_home, by its release file",
         plist({{"JVMVersion", "17"}, {"JDKPreferred", true}}),
         {},
         real,
         {kJdkTag + "Looks like major version 17", kJdkTag + "JDK version qualifies"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bundle bundle;
        RunResult result = launch(bundle, c.info, c.fixtures);
        const std::string home = c.library == real ? realJdkHome() : kJvmFolder + "/" + c.library;
        EXPECT_TRUE(result.logged(launchpath(home + "/lib/libjli.so"))) << result.describe();
        for (const std::string &line : c.alsoLogged)
            EXPECT_TRUE(result.logged(line)) << line << "\n" << result.describe();
        ASSERT_EQ(result.exitStatus, 0) << result.describe();
        JavaReport report = parseJavaReport(result.standardOutput);
        EXPECT_THAT(report.arguments, ElementsAre("from the system")) << result.describe();
        EXPECT_EQ(report.properties["java.home"], realJdkHome()) << "the real JDK runs";
        EXPECT_FALSE(result.alert());
    }
}

TEST_F(SystemJava, WhatNoRuntimeAnswersFailsWithTheVersionInTheAlert) {
    const std::vector<FixtureHome> jdk21 = {{"jdk-fixture-21", "21.0.1"}};
    struct Case {
        const char *what;
        Dictionary info;
        std::string alert;
    };
    const Case cases[] = {
        {"a version no JDK has", plist({{"JVMVersion", "22"}}),
         "This application needs Java 22 or later, which was not found."},
        {"a JDK preferred", plist({{"JVMVersion", "22+"}, {"JDKPreferred", true}}),
         "This application needs a Java 22 JDK, which was not found."},
        {"a JRE preferred: the JDK of 21 is never asked",
         plist({{"JVMVersion", "21"}, {"JREPreferred", true}}),
         "This application needs Java 21 or later, which was not found."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bundle bundle;
        RunResult result = launch(bundle, c.info, jdk21);
        EXPECT_EQ(result.exitStatus, 1) << result.describe();
        EXPECT_EQ(result.alert(), c.alert) << result.describe();
        EXPECT_TRUE(result.logged(launchpath("(null)"))) << result.describe();
        EXPECT_TRUE(result.standardOutput.empty()) << "no JVM ran";
    }
}

TEST_F(SystemJava, JnlpModePicksOnlyTheExactMajorVersion) {
    // JNLP mode asks for exactly Java 8: the default java (the build's JDK) and the
    // newer JDKs do not qualify, the JDK of 8 does.
    const std::vector<FixtureHome> homes = {{"jdk-fixture-8", "1.8.0_292"},
                                            {"jdk-fixture-21", "21.0.1"}};
    Bundle bundle;
    bundle.writeFile("Contents/Java/app.jnlp", "<jnlp/>");
    RunResult result = launch(bundle, plist({{"JVMJNLPLauncher", "app.jnlp"}}), homes);
    EXPECT_TRUE(result.logged(kJdkTag + "Found a Java 1.8.0_292 JDK")) << result.describe();
    EXPECT_TRUE(result.logged(launchpath(kJvmFolder + "/jdk-fixture-8/lib/libjli.so")))
        << result.describe();

    Bundle without8;
    without8.writeFile("Contents/Java/app.jnlp", "<jnlp/>");
    result = launch(without8, plist({{"JVMJNLPLauncher", "app.jnlp"}}), {homes[1]});
    EXPECT_EQ(result.alert(), "This application needs Java 8 or later, which was not found.")
        << result.describe();
}

// A Linux Java 8 as Debian installs one: the default java is <home>/jre/bin/java, the
// release file is in <home>, and the library is jre/lib/<arch>/jli/libjli.so, here a
// link to the build's JDK's, which then runs. The JRE probe follows the java on PATH,
// so no private namespace is needed.
TEST(SystemJava8, TheDefaultJava8LoadsFromItsArchitectureFolder) {
    const std::optional<std::string> java8Architecture = testing_support::java8ArchitectureName();
    if (!java8Architecture)
        GTEST_SKIP() << "the JDK's name for this machine's architecture is not known to this test";
    const std::string &arch = *java8Architecture;
    if (!BuildPaths::jdkHome() || !BuildPaths::javaClasses())
        GTEST_SKIP() << "no JDK with javac was found when the tests were built";
    Bundle bundle;
    const fs::path home = bundle.temp().mkdir("java-8-openjdk-" + arch);
    fs::create_directories(home / "jre/bin");
    writeText(home / "jre/bin/java", "#!/bin/sh\nexit 1\n");
    fs::permissions(home / "jre/bin/java", fs::perms::owner_all);
    writeText(home / "release", "JAVA_VERSION=\"1.8.0_392\"\n");
    const fs::path library = home / "jre/lib" / arch / "jli/libjli.so";
    fs::create_directories(library.parent_path());
    fs::create_symlink(fs::canonical(*BuildPaths::jdkHome() + "/lib/libjli.so"), library);

    bundle.installJavaFixture();
    bundle.writeStrings("en", kStrings);
    bundle.writeInfoPlist(
        plist({{"JVMMainClassName", "LaunchReport"}, {"JVMVersion", "1.8"}, {"JVMDebug", "YES"}}));
    RunResult result = bundle.run(withoutLeakCheck(
        {.arguments = {"on Java 8"},
         .environment = {{"PATH", (home / "jre/bin").string() + ":/usr/bin:/bin"}}}));
    EXPECT_TRUE(result.logged("NSString *findJREDylib(int, _Bool, _Bool) JRE version qualifies"))
        << result.describe();
    EXPECT_TRUE(result.logged(launchpath(library.string()))) << result.describe();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    EXPECT_THAT(parseJavaReport(result.standardOutput).arguments, ElementsAre("on Java 8"));
}

TEST_F(SystemJava, ARealJvm25IsFoundAndRuns) {
    if (!fs::is_directory(kJvmFolder + "/" + kTemurin25))
        GTEST_SKIP() << kJvmFolder << "/" << kTemurin25 << " is not installed on this machine";
    Bundle bundle;
    RunResult result = launch(bundle, plist({{"JVMVersion", "25"}}), {}, {kTemurin25});
    EXPECT_TRUE(result.logged(launchpath(kJvmFolder + "/" + kTemurin25 + "/lib/libjli.so")))
        << result.describe();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    JavaReport report = parseJavaReport(result.standardOutput);
    EXPECT_THAT(report.arguments, ElementsAre("from the system")) << result.describe();
    EXPECT_EQ(report.properties["java.home"], kJvmFolder + "/" + kTemurin25);
    ASSERT_TRUE(report.properties["java.version"]);
    EXPECT_THAT(*report.properties["java.version"], StartsWith("25"));
}

} // namespace
} // namespace e2e
