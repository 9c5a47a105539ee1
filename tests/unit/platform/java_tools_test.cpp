// The Linux stand-ins for java_home and the plug-in's java, over fixture Java homes
// in real folders: which home answers, in which output form, and what is passed over.
#include "formats/java_release.hpp"
#include "platform/posix/java_tools.hpp"
#include "support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using platform::posix::answerJavaHome;
using platform::posix::answerJavaToolStandIn;
using platform::posix::answerPlugInJava;
using ::testing::HasSubstr;
using testing_support::TempDir;

// A Java home at `relative` with an executable bin/java (and bin/javac for a JDK) and
// a release file naming `version` (none when it is empty).
std::string makeHome(const TempDir &dir, const std::string &relative, const std::string &version,
                     bool jdk = true) {
    std::vector<std::string> tools = {"java"};
    if (jdk)
        tools.push_back("javac");
    for (const std::string &tool : tools)
        fs::permissions(dir.write(relative + "/bin/" + tool, "#!/bin/sh\n"), fs::perms::owner_all);
    if (!version.empty())
        dir.write(relative + "/release",
                  "IMPLEMENTOR=\"Fixture\"\nJAVA_VERSION=\"" + version + "\"\nOS_NAME=\"Linux\"\n");
    return fs::canonical(dir.path() / relative).string();
}

TEST(JavaRelease, ReadsTheJavaVersionLine) {
    struct Case {
        std::string text;
        std::optional<std::string> version;
    };
    const Case cases[] = {
        {"JAVA_VERSION=\"21.0.1\"\n", "21.0.1"},
        {"JAVA_VERSION_DATE=\"2023-10-17\"\nJAVA_VERSION=\"1.8.0_292\"\r\n", "1.8.0_292"},
        {"JAVA_VERSION=17\n", "17"},
        {"JAVA_VERSION=\"\"\n", std::nullopt},
        {"# JAVA_VERSION=\"11\"\nIMPLEMENTOR=\"x\"", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formats::javaReleaseVersion(c.text), c.version) << c.text;

    // Only the start of a long file is read: a line that reaches its end may be cut
    // there ("17.0.1" read as "17.0"), so it is not taken; one that ends before is.
    const std::size_t length = formats::kJavaReleaseReadLength;
    const std::string before = "JAVA_VERSION=\"17.0.1\"\n";
    const std::string padding(length, 'x');
    EXPECT_EQ(formats::javaReleaseVersion(before + padding.substr(before.size())), "17.0.1");
    const std::string cut = padding.substr(0, length - 19) + "\nJAVA_VERSION=\"17.0";
    ASSERT_EQ(cut.size(), length);
    EXPECT_EQ(formats::javaReleaseVersion(cut), std::nullopt);
}

TEST(JavaHomeStandIn, AnswersWithTheNewestMatchingJdkOrUnable) {
    TempDir dir;
    const std::string jdk8 = makeHome(dir, "jvm/java-8-openjdk-amd64", "1.8.0_292");
    const std::string jdk17 = makeHome(dir, "jvm/java-17-openjdk-amd64", "17.0.15");
    fs::create_symlink("java-17-openjdk-amd64", dir.path() / "jvm/java-1.17.0-openjdk-amd64");
    makeHome(dir, "jvm/jdk-21.0.1", "21.0.1");
    const std::string jdk21 = makeHome(dir, "jvm/jdk-21.0.2", "21.0.2");
    makeHome(dir, "jvm/jre-25", "25.0.3", false); // no javac: not a JDK
    makeHome(dir, "jvm/jdk-26-no-release", "");   // no version to rank it by
    dir.write("jvm/README", "a file among the homes");
    const std::string jdk25 = makeHome(dir, "opt/openjdk", "25.0.1");
    const std::vector<std::string> folders = {dir.str() + "/jvm", dir.str() + "/missing",
                                              dir.str() + "/opt"};

    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> home; // absent: Unable
    };
    const Case cases[] = {
        {{"-v", "1.17"}, jdk17}, // the real home, not the link beside it
        {{"-v", "17"}, jdk17},           {{"-v", "1.21"}, jdk21}, // the newer of two updates
        {{"-v", "1.8"}, jdk8},           {{"-v", "1.8+"}, jdk25},
        {{"-v", "1.17+"}, jdk25}, // across folders
        {{"-v", "21+"}, jdk25},          {{}, jdk25},
        {{"-v", "1.11"}, std::nullopt},  {{"-v", "1.25"}, jdk25},
        {{"-v", "1.26+"}, std::nullopt},
    };
    for (const Case &c : cases) {
        std::string asked = c.args.empty() ? "(none)" : c.args[1];
        SCOPED_TRACE(asked);
        auto answer = answerJavaHome(c.args, folders);
        if (c.home) {
            EXPECT_EQ(answer.standardOutput, *c.home + "\n");
            EXPECT_EQ(answer.standardError, "");
            EXPECT_EQ(answer.exitStatus, 0);
        } else {
            EXPECT_EQ(answer.standardOutput, "");
            EXPECT_EQ(answer.standardError,
                      "Unable to find any JVMs matching version \"" + asked + "\".\n");
            EXPECT_EQ(answer.exitStatus, 1);
        }
    }
}

// java_home's -a filter: only a JDK whose libjli has a slice of the architecture.
TEST(JavaHomeStandIn, TheArchitectureFilterTakesOnlyAJdkWithASliceOfIt) {
    TempDir dir;
    const std::string jdk17 = makeHome(dir, "jvm/java-17-openjdk-amd64", "17.0.15");
    const std::string jdk21 = makeHome(dir, "jvm/java-21-openjdk-arm64", "21.0.2");
    makeHome(dir, "jvm/jdk-25-no-library", "25.0.1");
    const auto library = [&](const std::string &home, const char *fixture) {
        std::ifstream in(fs::path(BL_OBJECT_FILES) / fixture, std::ios::binary);
        dir.write(fs::relative(home, dir.path()).string() + "/lib/libjli.so",
                  std::string(std::istreambuf_iterator<char>(in), {}));
    };
    library(jdk17, "libjli-x86_64.so");
    library(jdk21, "libjli-aarch64.so");
    const std::vector<std::string> folders = {dir.str() + "/jvm"};
    EXPECT_EQ(answerJavaHome({"-a", "x86_64", "-v", "1.17+"}, folders).standardOutput,
              jdk17 + "\n");
    EXPECT_EQ(answerJavaHome({"--arch", "aarch64", "-v", "1.17+"}, folders).standardOutput,
              jdk21 + "\n");
    EXPECT_EQ(answerJavaHome({"-a", "x86_64"}, folders).standardOutput, jdk17 + "\n");
    const auto none = answerJavaHome({"-a", "ppc64", "-v", "1.17+"}, folders);
    EXPECT_EQ(none.standardOutput, "");
    EXPECT_EQ(none.standardError,
              "Unable to find any JVMs matching version \"1.17+\" and architecture \"ppc64\".\n");
    EXPECT_EQ(none.exitStatus, 1);
}

TEST(JavaHomeStandIn, ArgumentsItCannotReadAreUnable) {
    TempDir dir;
    makeHome(dir, "jvm/jdk-17", "17");
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"-V"}, {"-v"}, {"-v", "latest"}, {"-v", "+"}, {"-v", ".5"}, {"-v", "17", "-x"}}) {
        auto answer = answerJavaHome(args, {dir.str() + "/jvm"});
        EXPECT_EQ(answer.standardOutput, "");
        EXPECT_THAT(answer.standardError, HasSubstr("Unable"));
        EXPECT_NE(answer.exitStatus, 0);
    }
}

TEST(PlugInJavaStandIn, AnswersForTheDefaultJavaWithItsRealHome) {
    TempDir dir;
    const std::string jdk17 = makeHome(dir, "jvm/java-17-openjdk-amd64", "17.0.15");
    // The Debian chain: /usr/bin/java -> /etc/alternatives/java -> the home's bin/java.
    fs::create_directories(dir.path() / "alternatives");
    fs::create_directories(dir.path() / "usr-bin");
    fs::create_symlink(jdk17 + "/bin/java", dir.path() / "alternatives/java");
    fs::create_symlink(dir.path() / "alternatives/java", dir.path() / "usr-bin/java");
    const std::string linked = dir.str() + "/usr-bin/java";
    const std::string expected = "java version \"17.0.15\"\n    java.home = " + jdk17 + "\n";

    EXPECT_EQ(answerPlugInJava({"-version"}, linked, "/nowhere/java").standardError, expected)
        << "the java on PATH";
    EXPECT_EQ(answerPlugInJava({"-version"}, std::nullopt, linked).standardError, expected)
        << "no java on PATH: the fallback";
    EXPECT_EQ(answerPlugInJava({"-version"}, linked).standardOutput, "");

    // A Java 8 JRE inside its JDK: the JDK's release file tells the version.
    const std::string jdk8 = makeHome(dir, "jvm/java-8-openjdk-amd64", "1.8.0_292");
    const std::string jre8 = makeHome(dir, "jvm/java-8-openjdk-amd64/jre", "", false);
    EXPECT_EQ(answerPlugInJava({"-version"}, jre8 + "/bin/java").standardError,
              "java version \"1.8.0_292\"\n    java.home = " + jre8 + "\n");
}

TEST(PlugInJavaStandIn, FailsLikeAMissingToolWhenThereIsNoUsableDefaultJava) {
    TempDir dir;
    makeHome(dir, "jvm/no-release", "");
    fs::permissions(dir.write("scripts/java", "#!/bin/sh\n"), fs::perms::owner_all);
    fs::create_symlink("no-such-java", dir.path() / "broken-java");
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> java;
        const char *reason;
    };
    const Case cases[] = {
        {{"-version"}, std::nullopt, "No default java: none on PATH and none at"},
        {{"-version"}, dir.str() + "/broken-java", "No default java"},
        {{"-version"}, dir.str() + "/scripts/java", "is not in the bin folder of a Java home"},
        {{"-version"}, dir.str() + "/jvm/no-release/bin/java", "has no release file"},
        {{"-fullversion"}, dir.str() + "/jvm/no-release/bin/java", "answers only -version"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            answerPlugInJava(c.args, c.java, dir.str() + "/no-usr-bin-java");
            ADD_FAILURE() << "answered";
        } catch (const std::runtime_error &error) {
            EXPECT_THAT(error.what(), HasSubstr(c.reason));
        }
    }
}

TEST(JavaToolStandIn, AnswersOnlyForTheTwoTools) {
    EXPECT_FALSE(answerJavaToolStandIn("/bin/true", {}));
    EXPECT_FALSE(answerJavaToolStandIn("/usr/libexec/java_home-other", {"-v", "1.8"}));
}

} // namespace
