// Version texts: the major version, and the version text in each tool's output.
#include "core/major_version.hpp"
#include "runtime/version_parsing.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

using core::extractMajorVersion;
using runtime::jdkVersionText;
using runtime::jreVersionText;

TEST(ExtractMajorVersion, ReadsTheMajorVersionOfEachForm) {
    struct Case {
        std::optional<std::string> text;
        int major;
    };
    const Case cases[] = {
        {std::nullopt, 0},
        {"1.8.0_231", 8},
        {"1.8+", 8},
        {"1.7", 7},
        {"1.10", 10},
        {"11.0.2", 11},
        {"11", 11},
        {"9-ea", 9},
        {"1", 1},
        {"1.", 0},
        {".5", 0},
        {"", 0},
        {"latest", 0},
        {"11.0.2.jdk", 11},          // the folder suffix that java_home's paths carry
        {" v17 ", 17},               // junk at both ends is dropped
        {"1.8.0-b12", 8},            // junk inside stays but ends the number
        {"1.1.8", 1},                // only one leading "1." is dropped
        {"-5", 5},                   // a sign at the start is junk, not a sign
        {"1.-5", -5},                // ...but inside, after "1.", intValue reads it
        {"99999999999", INT_MAX},    // clamped
        {"1.-99999999999", INT_MIN}, // clamped at the other end
    };
    for (const Case &c : cases)
        EXPECT_EQ(extractMajorVersion(c.text), c.major) << c.text.value_or("(absent)");
}

TEST(JreVersionText, TakesTheTextBetweenTheMarkerAndTheNextQuote) {
    EXPECT_EQ(jreVersionText("java version \"1.8.0_231\"\nJava(TM) SE Runtime Environment\n"),
              "1.8.0_231");
    // The first marker counts; a later one is not looked at.
    EXPECT_EQ(jreVersionText("x java version \"\" java version \"9\""), "");
    EXPECT_EQ(jreVersionText("openjdk version \"11.0.2\""), std::nullopt);
    EXPECT_EQ(jreVersionText(""), std::nullopt);
    EXPECT_THROW(jreVersionText("java version \"1.8.0_231\n"), std::runtime_error);
}

TEST(JdkVersionText, PrefersJdkOneWhereverItStandsAndEndsAtTheNextSlash) {
    struct Case {
        std::string output;
        std::optional<std::string> version;
    };
    const Case cases[] = {
        {"/Library/Java/JavaVirtualMachines/jdk1.8.0_231.jdk/Contents/Home\n", "1.8.0_231.jdk"},
        {"/Library/Java/JavaVirtualMachines/jdk-11.0.2.jdk/Contents/Home\n", "11.0.2.jdk"},
        {"/opt/jdk-17/x/jdk1.8.0_231.jdk/Contents/Home", "1.8.0_231.jdk"},
        {"/opt/jdk1.7/jdk-11/", "1.7"},
        {"/Library/Java/JavaVirtualMachines/openjdk.jdk/Contents/Home", std::nullopt},
        {"", std::nullopt},
        // "jdk-" counts only before a digit: Linux names hold it before other words.
        {"/usr/lib/jvm/java-17-openjdk-amd64\n", std::nullopt},
        {"/usr/lib/jvm/temurin-25-jdk-amd64\n", std::nullopt},
        {"/opt/openjdk-bin/jdk-21.0.1/Contents/Home", "21.0.1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jdkVersionText(c.output), c.version) << c.output;

    for (const char *unterminated : {"/opt/jdk-11", "/opt/jdk1.8.0\n"})
        EXPECT_THROW(jdkVersionText(unterminated), std::runtime_error) << unterminated;
}

TEST(JreHomeText, TakesTheJavaHomeSettingLineWhenItNamesAnAbsolutePath) {
    struct Case {
        std::string standardError;
        std::optional<std::string> home;
    };
    const Case cases[] = {
        {"java version \"17.0.15\"\n    java.home = /usr/lib/jvm/java-17-openjdk-amd64\n",
         "/usr/lib/jvm/java-17-openjdk-amd64"},
        {"java.home = /opt/My Java/jdk \r\n", "/opt/My Java/jdk"},
        {"java version \"1.8.0_231\"\nJava(TM) SE Runtime Environment\n", std::nullopt},
        {"java.home = relative/home\n", std::nullopt},
        {"java.home = \n", std::nullopt},
        {"    sun.java.home = /elsewhere\n", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(runtime::jreHomeText(c.standardError), c.home) << c.standardError;
}

TEST(VersionQualifies, ExactNeedsEqualityOtherwiseAtLeast) {
    EXPECT_TRUE(runtime::versionQualifies(8, 8, true));
    EXPECT_TRUE(runtime::versionQualifies(8, 8, false));
    EXPECT_TRUE(runtime::versionQualifies(11, 8, false));
    EXPECT_FALSE(runtime::versionQualifies(11, 8, true));
    EXPECT_FALSE(runtime::versionQualifies(7, 8, false));
}
