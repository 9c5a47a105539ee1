// The system Java search with faked tool outputs: which tools run with which
// arguments, what qualifies, and the lines each path logs.
#include "runtime/java_search.hpp"

#include "support/fake_platform.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>
#include <utility>

using platform::TaskOutput;
using runtime::findJavaDylib;
using runtime::findJDKDylib;
using runtime::findJREDylib;
using testing_support::FakePlatform;
using testing_support::TempDir;

namespace {

const std::string kSearch = "NSString *findJavaDylib(NSString *, _Bool, _Bool, _Bool, _Bool) ";
const std::string kJre = "NSString *findJREDylib(int, _Bool, _Bool) ";
const std::string kJdk = "NSString *findJDKDylib(int, _Bool, _Bool) ";
const std::string kPluginHome = "/Library/Internet Plug-Ins/JavaAppletPlugin.plugin/Contents/Home";
const std::string kJavaTool = kPluginHome + "/bin/java";
const std::string kJavaHome = "/usr/libexec/java_home";
const std::string kMissingTool = "launch path not accessible: " + kJavaTool;

TaskOutput jreSays(const std::string &standardError) {
    return {"", standardError};
}
TaskOutput javaHomeSays(const std::string &standardOutput, const std::string &standardError = "") {
    return {standardOutput, standardError};
}

std::vector<std::string> toolsRun(const FakePlatform &fake) {
    std::vector<std::string> paths;
    for (const auto &[path, args] : fake.tasksRun)
        paths.push_back(path);
    return paths;
}

} // namespace

// Whole searches, each run with debugging on and off: the lines written, which tools
// started and what was found.
TEST(FindJavaDylib, LogsEachStepByTheDebuggingRule) {
    struct Case {
        const char *name;
        std::optional<std::string> required;
        bool jrePreferred, jdkPreferred, exact;
        std::map<std::string, TaskOutput> tools;
        std::optional<std::string> result;
        std::vector<std::string> tools_run;
        std::vector<std::string> debugLines;
        std::vector<std::string> quietLines;
    };
    const Case cases[] = {
        {"old JRE, no JDK",
         std::nullopt,
         false,
         false,
         false,
         {{kJavaTool, jreSays("java version \"1.6.0_65\"\n")},
          {kJavaHome, javaHomeSays("/Library/Java/Home\n", "Unable to find any JVMs matching")}},
         std::nullopt,
         {kJavaTool, kJavaHome},
         {kSearch + "Searching for a JRE.", kSearch + "Required JVM must be at least ver. 7.",
          kSearch + "Searching for a Java 7", kJre + "Found a Java 1.6.0_65 JRE",
          kJre + "Looks like major version 6", kSearch + "No matching JRE found.",
          kJdk + "No matching JDK found.", kSearch + "No matching JDK found.",
          kSearch + "No matching JRE or JDK found."},
         {kSearch + "Searching for a JRE.", kSearch + "No matching JRE or JDK found."}},
        {"qualifying JRE, JDK never asked",
         "1.8+",
         false,
         false,
         false,
         {{kJavaTool, jreSays("java version \"1.8.0_231\"\n")}},
         kPluginHome,
         {kJavaTool},
         {kSearch + "Searching for a JRE.", kSearch + "Searching for a Java 8",
          kJre + "Found a Java 1.8.0_231 JRE", kJre + "Looks like major version 8",
          kJre + "JRE version qualifies"},
         {kSearch + "Searching for a JRE."}},
        {"JDK preferred: the JRE tool never starts",
         "11",
         false,
         true,
         false,
         {{kJavaTool, jreSays("java version \"11\"")},
          {kJavaHome, javaHomeSays("/nowhere/jdk-11.0.2.jdk/Contents/Home\n")}},
         "/nowhere/jdk-11.0.2.jdk/Contents/Home",
         {kJavaHome},
         {kSearch + "Searching for a JRE.", kSearch + "Searching for a Java 11",
          kSearch + "A JDK is preferred; will not search for a JRE.",
          kJdk + "Found a Java 11.0.2.jdk JDK", kJdk + "Looks like major version 11",
          kJdk + "JDK version qualifies"},
         {kSearch + "Searching for a JRE."}},
        {"JRE preferred, no plug-in: the JDK tool never starts",
         "1.8",
         true,
         false,
         false,
         {{kJavaHome, javaHomeSays("/nowhere/jdk1.8.0_231.jdk/Contents/Home\n")}},
         std::nullopt,
         {kJavaTool},
         {kSearch + "Searching for a JRE.", kSearch + "Searching for a Java 8",
          kJre + "JRE search exception: '" + kMissingTool + "'", kSearch + "No matching JRE found.",
          kSearch + "A JRE is preferred; will not search for a JDK.",
          kSearch + "No matching JRE or JDK found."},
         {kSearch + "Searching for a JRE.", kJre + "JRE search exception: '" + kMissingTool + "'",
          kSearch + "No matching JRE or JDK found."}},
        {"newer JRE under an exact requirement: the JDK probe runs next",
         "1.7",
         false,
         false,
         true,
         {{kJavaTool, jreSays("java version \"1.8.0_231\"")},
          {kJavaHome, javaHomeSays("/nowhere/jdk1.7.0_80.jdk/Contents/Home\n")}},
         "/nowhere/jdk1.7.0_80.jdk/Contents/Home",
         {kJavaTool, kJavaHome},
         {kSearch + "Searching for a JRE.", kSearch + "Searching for a Java 7",
          kJre + "Found a Java 1.8.0_231 JRE", kJre + "Looks like major version 8",
          kSearch + "No matching JRE found.", kJdk + "Found a Java 1.7.0_80.jdk JDK",
          kJdk + "Looks like major version 7", kJdk + "JDK version qualifies"},
         {kSearch + "Searching for a JRE."}},
    };
    for (const Case &c : cases) {
        for (bool debugging : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (debugging ? ", debugging" : ", quiet"));
            FakePlatform fake;
            fake.tools = c.tools;
            EXPECT_EQ(
                findJavaDylib(fake, c.required, c.jrePreferred, c.jdkPreferred, debugging, c.exact),
                c.result);
            EXPECT_EQ(toolsRun(fake), c.tools_run);
            EXPECT_EQ(fake.logLines, debugging ? c.debugLines : c.quietLines);
        }
    }
}

TEST(FindJavaDylib, RunsEachToolWithItsFixedArguments) {
    struct Case {
        std::optional<std::string> required;
        bool exact;
        std::vector<std::string> javaHomeArguments;
    };
    const Case cases[] = {
        {std::nullopt, false, {"-v", "1.7+"}}, {"1.6", true, {"-v", "1.7"}},
        {"1.8", false, {"-v", "1.8+"}},        {"1.8", true, {"-v", "1.8"}},
        {"11", false, {"-v", "1.11+"}},        {"17.0.1", true, {"-v", "1.17"}},
    };
    for (const Case &c : cases) {
        FakePlatform fake; // neither tool is there: both probes fail and the search goes on
        EXPECT_EQ(findJavaDylib(fake, c.required, false, false, false, c.exact), std::nullopt);
        using Run = std::pair<std::string, std::vector<std::string>>;
        EXPECT_EQ(fake.tasksRun,
                  (std::vector<Run>{{kJavaTool, {"-version"}}, {kJavaHome, c.javaHomeArguments}}))
            << c.required.value_or("(absent)");
    }
}

TEST(FindJREDylib, QualifiesByVersionAndTurnsEveryFailureIntoALoggedMiss) {
    struct Case {
        const char *name;
        std::optional<TaskOutput> tool; // absent: not installed
        int required;
        bool exact;
        bool found;
        std::vector<std::string> quietLines;
    };
    const std::string unterminated =
        kJre + "JRE search exception: 'the version after 'java version \"' has no closing double "
               "quote in the output of java -version'";
    const Case cases[] = {
        {"exactly the required version, at least",
         jreSays("java version \"1.8.0_231\""),
         8,
         false,
         true,
         {}},
        {"exactly the required version, exact",
         jreSays("java version \"1.8.0_231\""),
         8,
         true,
         true,
         {}},
        {"newer, at least", jreSays("java version \"9-ea\""), 8, false, true, {}},
        {"newer, exact", jreSays("java version \"9-ea\""), 8, true, false, {}},
        {"older", jreSays("java version \"1.7.0_80\""), 8, false, false, {}},
        {"marker only on standard output",
         TaskOutput{"java version \"1.8.0\"", ""},
         7,
         false,
         false,
         {}},
        {"standard error not UTF-8", TaskOutput{"", std::nullopt}, 7, false, false, {}},
        {"no marker", jreSays("openjdk version \"17\""), 7, false, false, {}},
        {"no closing quote",
         jreSays("java version \"1.8.0_231\n"),
         7,
         false,
         false,
         {unterminated}},
        {"not installed",
         std::nullopt,
         7,
         false,
         false,
         {kJre + "JRE search exception: '" + kMissingTool + "'"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        if (c.tool)
            fake.tools[kJavaTool] = *c.tool;
        auto result = findJREDylib(fake, c.required, false, c.exact);
        EXPECT_EQ(result, c.found ? std::optional<std::string>(kPluginHome) : std::nullopt);
        EXPECT_EQ(fake.logLines, c.quietLines);
    }
}

TEST(FindJDKDylib, ReadsTheVersionFromTheReportedPath) {
    struct Case {
        const char *name;
        TaskOutput output;
        int required;
        bool exact;
        std::optional<std::string> result;
        std::vector<std::string> debugLines;
    };
    const std::string jdk8 = "/nowhere/jdk1.8.0_231.jdk/Contents/Home";
    const std::string jdk11 = "/nowhere/jdk-11.0.2.jdk/Contents/Home";
    const Case cases[] = {
        {"jdk- form",
         javaHomeSays(jdk11 + "\n"),
         11,
         true,
         jdk11,
         {kJdk + "Found a Java 11.0.2.jdk JDK", kJdk + "Looks like major version 11",
          kJdk + "JDK version qualifies"}},
        {"jdk1. form, white space trimmed",
         javaHomeSays(" \t" + jdk8 + "\r\n\n"),
         7,
         false,
         jdk8,
         {kJdk + "Found a Java 1.8.0_231.jdk JDK", kJdk + "Looks like major version 8",
          kJdk + "JDK version qualifies"}},
        {"both markers: jdk1. wins though it stands later",
         javaHomeSays("/opt/jdk-17/jdk1.8.0_231.jdk/Home\n"),
         17,
         false,
         std::nullopt,
         {kJdk + "Found a Java 1.8.0_231.jdk JDK", kJdk + "Looks like major version 8"}},
        {"Unable on standard error with a path on standard output",
         javaHomeSays(jdk11 + "\n", "java_home: Unable to find any JVMs matching \"1.11\"."),
         11,
         true,
         std::nullopt,
         {kJdk + "No matching JDK found."}},
        {"no marker: version 0, nothing more logged",
         javaHomeSays("/Library/Java/JavaVirtualMachines/openjdk.jdk/Contents/Home\n"),
         7,
         false,
         std::nullopt,
         {}},
        {"standard output not UTF-8", TaskOutput{std::nullopt, ""}, 7, false, std::nullopt, {}},
        {"no slash after the version",
         javaHomeSays("/opt/jdk-11\n"),
         11,
         false,
         std::nullopt,
         {kJdk + "JDK search exception: 'no \"/\" follows the JDK version in the output of "
                 "java_home: '/opt/jdk-11''"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        fake.tools[kJavaHome] = c.output;
        EXPECT_EQ(findJDKDylib(fake, c.required, true, c.exact), c.result);
        EXPECT_EQ(fake.logLines, c.debugLines);
    }
}

TEST(FindJDKDylib, AppendsJreOnlyWhenTheHomeHasAJreFolder) {
    TempDir dir;
    const std::string jdk8 = dir.str() + "/jdk1.8.0_231.jdk/Contents/Home";
    const std::string jdk11 = dir.str() + "/jdk-11.0.2.jdk/Contents/Home";
    dir.mkdir("jdk1.8.0_231.jdk/Contents/Home/jre/lib");
    dir.mkdir("jdk-11.0.2.jdk/Contents/Home/lib");
    dir.write("jdk-11.0.2.jdk/Contents/Home/jre", "a file, not a folder");

    FakePlatform fake;
    fake.tools[kJavaHome] = javaHomeSays(jdk8 + "\n");
    EXPECT_EQ(findJDKDylib(fake, 8, false, true), jdk8 + "/jre");
    fake.tools[kJavaHome] = javaHomeSays(jdk11 + "\n");
    EXPECT_EQ(findJDKDylib(fake, 11, false, true), jdk11);
}

TEST(FindJDKDylib, TakesTheVersionFromTheReleaseFileOfTheHome) {
    // Today's JDK folders carry no version in their names; the release file does.
    struct Case {
        const char *folder;
        std::optional<std::string> release; // absent: the home has no release file
        int required;
        bool qualifies;
        std::vector<std::string> debugLines;
    };
    const Case cases[] = {
        {"temurin-21.jdk/Contents/Home",
         "IMPLEMENTOR=\"Eclipse Adoptium\"\nJAVA_VERSION=\"21.0.1\"\nJAVA_VERSION_DATE=\"2023\"\n",
         17,
         true,
         {kJdk + "Found a Java 21.0.1 JDK", kJdk + "Looks like major version 21",
          kJdk + "JDK version qualifies"}},
        {"zulu-8.jdk/Contents/Home",
         "JAVA_VERSION=\"1.8.0_292\"\n",
         11,
         false,
         {kJdk + "Found a Java 1.8.0_292 JDK", kJdk + "Looks like major version 8"}},
        {"java-17-openjdk-amd64",
         "JAVA_VERSION=\"17.0.15\"\n",
         17,
         true,
         {kJdk + "Found a Java 17.0.15 JDK", kJdk + "Looks like major version 17",
          kJdk + "JDK version qualifies"}},
        {"jdk-11.0.2.jdk/Contents/Home",
         "JAVA_VERSION=\"17\"\n",
         17,
         true,
         {kJdk + "Found a Java 17 JDK", kJdk + "Looks like major version 17",
          kJdk + "JDK version qualifies"}},
        // Without a version in the release file the folder name is read.
        {"jdk-11.0.2.jdk/Contents/Home",
         "IMPLEMENTOR=\"Oracle\"\n",
         11,
         true,
         {kJdk + "Found a Java 11.0.2.jdk JDK", kJdk + "Looks like major version 11",
          kJdk + "JDK version qualifies"}},
        // Neither: version 0, and a Linux name is not misread (nor an error).
        {"java-17-openjdk-amd64", std::nullopt, 7, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.release.value_or("(no release)"));
        TempDir dir;
        const std::string home = dir.mkdir(c.folder).string();
        if (c.release)
            dir.write(std::string(c.folder) + "/release", *c.release);
        FakePlatform fake;
        fake.tools[kJavaHome] = javaHomeSays(home + "\n");
        EXPECT_EQ(findJDKDylib(fake, c.required, true, false),
                  c.qualifies ? std::optional(home) : std::nullopt);
        EXPECT_EQ(fake.logLines, c.debugLines);
    }
}

TEST(FindJDKDylib, ReadsOnlyTheStartOfAHugeReleaseFile) {
    // Sparse files of a gigabyte: the version is read from their first bytes, and a
    // line past them is never reached (the folder name answers instead), so a hostile
    // home costs no more than a real one.
    struct Case {
        const char *folder;
        bool versionFirst; // the JAVA_VERSION line at the start, or only at the end
        std::string found;
    };
    const Case cases[] = {
        {"jdk-11.0.2.jdk/Contents/Home", true, "21.0.1"},
        {"jdk-11.0.2.jdk/Contents/Home", false, "11.0.2.jdk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.versionFirst);
        TempDir dir;
        const std::string home = dir.mkdir(c.folder).string();
        const std::string release = home + "/release";
        const std::string line = "JAVA_VERSION=\"21.0.1\"\n";
        dir.write(std::string(c.folder) + "/release", c.versionFirst ? line : "");
        ASSERT_EQ(::truncate(release.c_str(), off_t{1} << 30), 0);
        if (!c.versionFirst) {
            std::ofstream(release, std::ios::app) << "\n" << line;
        }
        FakePlatform fake;
        fake.tools[kJavaHome] = javaHomeSays(home + "\n");
        EXPECT_EQ(findJDKDylib(fake, 11, true, false), home);
        EXPECT_EQ(fake.logLines.at(0), kJdk + "Found a Java " + c.found + " JDK");
    }
}

TEST(FindJREDylib, AnswersWithTheHomeTheProbeNames) {
    FakePlatform fake;
    fake.tools[kJavaTool] =
        jreSays("java version \"17.0.15\"\n    java.home = /usr/lib/jvm/java-17-openjdk-amd64\n");
    EXPECT_EQ(findJREDylib(fake, 17, false, true), "/usr/lib/jvm/java-17-openjdk-amd64");
    EXPECT_EQ(findJREDylib(fake, 21, false, false), std::nullopt);
}

TEST(FindJDKDylib, AToolThatCannotStartIsALoggedMiss) {
    FakePlatform fake;
    EXPECT_EQ(findJDKDylib(fake, 8, false, false), std::nullopt);
    EXPECT_EQ(fake.logLines, std::vector<std::string>{kJdk +
                                                      "JDK search exception: 'launch path "
                                                      "not accessible: " +
                                                      kJavaHome + "'"});
}
