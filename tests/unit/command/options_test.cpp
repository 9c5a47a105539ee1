// Options, default options with the user's overrides, arguments, the main class and
// its check.
#include "command_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using command_testing::CommandFixture;
using command_testing::errorOf;
using command_testing::textDictionary;
using command_testing::textOf;
using command_testing::texts;
using command_testing::textsOf;
using formats::Dictionary;
using formats::Value;

namespace {

struct Options : CommandFixture, ::testing::Test {};

std::vector<std::string> sorted(std::vector<std::string> list) {
    std::sort(list.begin(), list.end());
    return list;
}

Dictionary overrides(Value inner) {
    Dictionary outer;
    outer.set("JVMOptions/", std::move(inner));
    return outer;
}

} // namespace

TEST_F(Options, ListsAreCopiedInOrderAndAbsentKeysGiveEmptyLists) {
    command::readOptions(state, fake);
    command::readArgumentsAndMainClass(state, fake);
    EXPECT_TRUE(state.options.empty());
    EXPECT_TRUE(state.defaultOptions.empty());
    EXPECT_TRUE(state.arguments.empty());
    EXPECT_FALSE(state.mainClass);
    EXPECT_FALSE(state.jarLauncher);

    set("JVMOptions", texts({"-Xmx1g", "-Dapp=$APP_ROOT", "-Xmx1g"}));
    set("JVMArguments", texts({"second", "first", "$APP_ROOT"}));
    set("JVMJARLauncher", "app.jar");
    set("JVMMainClassName", "com.example.Main");
    command::readOptions(state, fake);
    command::readArgumentsAndMainClass(state, fake);
    // Kept as read: the placeholders are replaced only in the argument vector.
    EXPECT_EQ(textsOf(state.options),
              (std::vector<std::string>{"-Xmx1g", "-Dapp=$APP_ROOT", "-Xmx1g"}));
    EXPECT_EQ(textsOf(state.arguments), (std::vector<std::string>{"second", "first", "$APP_ROOT"}));
    EXPECT_EQ(state.jarLauncher, "app.jar");
    EXPECT_EQ(textOf(state.mainClass), "com.example.Main");
}

TEST_F(Options, UserOverridesReplaceAndAddDefaultOptions) {
    const Dictionary bundleDefaults = textDictionary({{"a", "-Da=bundle"}, {"b", "-Xmx256m"}});
    struct Case {
        const char *name;
        std::optional<std::string> identifier;
        std::map<std::string, Dictionary> stored;
        std::vector<std::string> expected; // in any order
        int reads;
    };
    const Case cases[] = {
        {"replace b",
         "com.example.viewer",
         {{"/com/example/viewer/", overrides(textDictionary({{"b", "-Xmx2g"}}))}},
         {"-Da=bundle", "-Xmx2g"},
         1},
        {"add c",
         "com.example.viewer",
         {{"/com/example/viewer/", overrides(textDictionary({{"c", "-Dc=user"}}))}},
         {"-Da=bundle", "-Xmx256m", "-Dc=user"},
         1},
        {"outer key without JVMOptions/",
         "com.example.viewer",
         {{"/com/example/viewer/", textDictionary({{"b", "-Xmx2g"}})}},
         {"-Da=bundle", "-Xmx256m"},
         1},
        {"JVMOptions/ not a dictionary",
         "com.example.viewer",
         {{"/com/example/viewer/", overrides(Value("-Xmx2g"))}},
         {"-Da=bundle", "-Xmx256m"},
         1},
        {"entries that are not texts are passed over",
         "com.example.viewer",
         {{"/com/example/viewer/",
           [] {
               Dictionary inner = textDictionary({{"c", "-Dc=user"}});
               inner.set("b", Value(512));
               inner.set("d", Value(texts({"-Dd"})));
               return overrides(Value(inner));
           }()}},
         {"-Da=bundle", "-Xmx256m", "-Dc=user"},
         1},
        {"overrides under the dotted form of the key are not the user's",
         "com.example.viewer",
         {{"com.example.viewer", overrides(textDictionary({{"b", "-Xmx2g"}}))}},
         {"-Da=bundle", "-Xmx256m"},
         1},
        {"no bundle identifier",
         std::nullopt,
         {{"//", overrides(textDictionary({{"b", "-Xmx2g"}}))}},
         {"-Da=bundle", "-Xmx256m"},
         0},
    };
    for (const auto &c : cases) {
        CommandFixture f;
        f.set("JVMDefaultOptions", bundleDefaults);
        f.fake.identifier = c.identifier;
        f.fake.userDefaults = c.stored;
        command::readOptions(f.state, f.fake);
        EXPECT_EQ(sorted(textsOf(f.state.defaultOptions)), sorted(c.expected)) << c.name;
        EXPECT_EQ(f.fake.userDefaultsReads, c.reads) << c.name;
    }
}

TEST_F(Options, WithoutBundleDefaultOptionsTheUsersDefaultsAreNotRead) {
    fake.identifier = "com.example.viewer";
    fake.userDefaults["/com/example/viewer/"] = overrides(textDictionary({{"c", "-Dc=user"}}));
    command::readOptions(state, fake);
    EXPECT_TRUE(state.defaultOptions.empty());
    EXPECT_EQ(fake.userDefaultsReads, 0);
}

// Each default option carries where it comes from: the bundle's key, the user's
// replacement of it (naming the bundle's value), or the user's addition.
TEST_F(Options, EachDefaultOptionKeepsItsOwnSource) {
    set("JVMDefaultOptions", textDictionary({{"a", "-Da=bundle"}, {"b", "-Xmx256m"}}));
    fake.identifier = "com.example.viewer";
    fake.userDefaults["/com/example/viewer/"] =
        overrides(textDictionary({{"c", "-Dc=user"}, {"b", "-Xmx2g"}}));
    command::readOptions(state, fake);
    ASSERT_EQ(state.defaultOptions.size(), 3u);
    std::map<std::string, std::string> details;
    for (const core::Entry &entry : state.defaultOptions) {
        EXPECT_EQ(entry.source.kind, "default option") << entry.text;
        EXPECT_FALSE(entry.source.written) << entry.text;
        details[entry.text] = entry.source.detail;
    }
    EXPECT_EQ(details, (std::map<std::string, std::string>{
                           {"-Da=bundle", "JVMDefaultOptions key a"},
                           {"-Xmx2g", "JVMDefaultOptions key b, replaced by the user's defaults "
                                      "(/com/example/viewer/JVMOptions/b); the bundle's value "
                                      "is '-Xmx256m'"},
                           {"-Dc=user", "added by the user's defaults "
                                        "(/com/example/viewer/JVMOptions/c)"},
                       }));
}

TEST_F(Options, AMainClassOrAJarLauncherIsRequired) {
    fake.strings["MainClassNameRequired"] = "Name a main class.";
    struct Case {
        std::optional<const char *> mainClass;
        std::optional<const char *> jarLauncher;
        bool passes;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {"com.example.Main", std::nullopt, true},
        {std::nullopt, "app.jar", true},
        {"", std::nullopt, true}, // present, though empty
    };
    for (const auto &c : cases) {
        CommandFixture f;
        f.fake.strings = fake.strings;
        if (c.mainClass)
            f.set("JVMMainClassName", *c.mainClass);
        if (c.jarLauncher)
            f.set("JVMJARLauncher", *c.jarLauncher);
        command::readArgumentsAndMainClass(f.state, f.fake);
        auto error = errorOf([&] { command::checkMainClass(f.state, f.fake); });
        EXPECT_EQ(!error, c.passes) << c.mainClass.value_or("(none)");
        if (error) {
            EXPECT_EQ(error->name(), "JavaLaunchError");
            EXPECT_EQ(error->reason(), "Name a main class.");
        }
    }
}

TEST_F(Options, TheMainClassIsCheckedBeforeTheJavaFolderIsListed) {
    // Neither key and no Contents/Java: the main class failure comes first.
    auto error = errorOf([&] { runClassPathAndOptionSteps(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), "MainClassNameRequired");
}

TEST_F(Options, TheMainClassLineIsWrittenOnlyWhenDebugging) {
    command::logMainClass(state, fake);
    EXPECT_TRUE(fake.logLines.empty());

    state.isDebugging = true;
    command::logMainClass(state, fake);
    state.mainClass = core::Entry{"com.example.Main", {"main class", "JVMMainClassName", {}}};
    command::logMainClass(state, fake);
    EXPECT_EQ(fake.logLines,
              (std::vector<std::string>{
                  "int launch(char *, int, char **) Main Class Name: '(null)'",
                  "int launch(char *, int, char **) Main Class Name: 'com.example.Main'"}));
}

TEST_F(Options, TheOverridesStoreIsAskedForWithTheOptionsInTheJvmsOrder) {
    // The JVM takes JAVA_TOOL_OPTIONS first, then its command line (options, then
    // default options), then _JAVA_OPTIONS, a later setting winning; the store follows
    // user.home wherever the last setting is. Placeholders are replaced as the JVM will
    // see them: $APP_ROOT and $JVM_RUNTIME in options, $APP_ROOT in default options and
    // in the variables (the environment step replaces it there).
    fake.identifier = "org.example.viewer";
    state.runtimePath = "/R";
    set("JVMOptions", texts({"-Duser.home=$APP_ROOT/a", "-Dr=$JVM_RUNTIME"}));
    set("JVMDefaultOptions", textDictionary({{"home", "-Duser.home=$APP_ROOT/b $JVM_RUNTIME"}}));
    fake.env = {{"_JAVA_OPTIONS", "-Dlast='$APP_ROOT/c d' -Xmx1g"},
                {"JAVA_TOOL_OPTIONS", "  -Duser.home=/first\t-Dx"},
                {"JDK_JAVA_OPTIONS", "-Dnot=read"}};
    command::readOptions(state, fake);
    const std::string b = state.bundlePath;
    EXPECT_EQ(fake.userDefaultsJvmOptions,
              (std::vector<std::string>{"-Duser.home=/first", "-Dx", "-Duser.home=" + b + "/a",
                                        "-Dr=/R", "-Duser.home=" + b + "/b $JVM_RUNTIME",
                                        "-Dlast=" + b + "/c d", "-Xmx1g"}));

    // A variable the JVM cannot read (an unclosed quote) gives nothing.
    fake.env = {{"JAVA_TOOL_OPTIONS", "-Duser.home='/x"}};
    set("JVMOptions", texts({}));
    command::readOptions(state, fake);
    EXPECT_EQ(fake.userDefaultsJvmOptions,
              (std::vector<std::string>{"-Duser.home=" + b + "/b $JVM_RUNTIME"}));
}
