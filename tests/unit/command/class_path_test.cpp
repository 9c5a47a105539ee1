// The bundle-path check, the library path entry and the three forms of the class path.
#include "command_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using command_testing::CommandFixture;
using command_testing::errorOf;
using command_testing::texts;
using command_testing::textsOf;

namespace {

struct ClassPath : CommandFixture, ::testing::Test {};

} // namespace

TEST_F(ClassPath, StartBeginsWithTheLibraryPathAndLogsTheBundlePathWithoutTag) {
    state.isDebugging = true;
    command::startClassPath(state, fake);

    EXPECT_EQ(state.javaDirectory, bundle + "/Contents/Java");
    EXPECT_EQ(textsOf(state.systemArguments),
              std::vector<std::string>{"-Djava.library.path=" + bundle + "/Contents/MacOS"});
    EXPECT_EQ(state.classPath, "-Djava.class.path=");
    EXPECT_EQ(fake.logLines, std::vector<std::string>{"Main Bundle Path: '" + bundle + "'"});

    testing_support::FakePlatform quiet;
    core::LaunchState quietState;
    quietState.bundlePath = bundle;
    command::startClassPath(quietState, quiet);
    EXPECT_TRUE(quiet.logLines.empty());
}

TEST_F(ClassPath, AColonAnywhereInTheBundlePathStopsTheLaunch) {
    fake.strings["BundlePathContainsColon"] = "The application's path may not contain \":\".";
    set("JVMClassPath", texts({"lib/app.jar"}));
    for (const char *path : {"/Volumes/My:Disk/App.app", "/Applications/App:1.app", ":"}) {
        state.bundlePath = path;
        auto error = errorOf([&] { command::startClassPath(state, fake); });
        ASSERT_TRUE(error) << path;
        EXPECT_EQ(error->name(), "JavaLaunchError");
        EXPECT_EQ(error->reason(), "The application's path may not contain \":\".");
    }
}

TEST_F(ClassPath, TheFirstFormThatAppliesMakesThePropertyValue) {
    struct Case {
        const char *name;
        std::function<void(CommandFixture &)> arrange;
        std::function<std::string(const CommandFixture &)> expected;
    };
    const Case cases[] = {
        {"JAR launcher, a class path beside it ignored, no Java folder",
         [](CommandFixture &f) {
             f.set("JVMJARLauncher", "app.jar");
             f.set("JVMClassPath", texts({"ignored.jar"}));
         },
         [](const CommandFixture &f) { return f.javaDir + "/app.jar"; }},
        {"explicit entries with $APP_ROOT, relative ones unchanged",
         [](CommandFixture &f) {
             f.set("JVMClassPath", texts({"$APP_ROOT/Contents/Java/app.jar", "lib/extra.jar",
                                          "$APP_ROOT$APP_ROOTS"}));
         },
         [](const CommandFixture &f) {
             return f.bundle + "/Contents/Java/app.jar:lib/extra.jar:" + f.bundle + f.bundle + "S";
         }},
        // An empty element is the JVM's working directory: none is ever passed on,
        // whether an entry is empty or holds one between its own colons.
        {"explicit entries, the empty elements among them left out",
         [](CommandFixture &f) {
             f.set("JVMClassPath",
                   texts({"", "a.jar", "", ":b.jar::c.jar:", ":", "$APP_ROOT:", "d=:e.jar"}));
         },
         [](const CommandFixture &f) { return "a.jar:b.jar:c.jar:" + f.bundle + ":d=:e.jar"; }},
        {"explicit entries that are all empty: an empty class path",
         [](CommandFixture &f) {
             f.set("JVMClassPath", texts({"", "::"}));
         },
         [](const CommandFixture &) { return std::string(); }},
        {"explicit empty list, no Java folder",
         [](CommandFixture &f) { f.set("JVMClassPath", formats::Array{}); },
         [](const CommandFixture &) { return std::string(); }},
        {"scan of an empty Java folder",
         [](CommandFixture &f) { f.dir.mkdir("App.app/Contents/Java"); },
         [](const CommandFixture &f) { return f.javaDir + "/Classes"; }},
    };
    for (const auto &c : cases) {
        CommandFixture f;
        c.arrange(f);
        command::startClassPath(f.state, f.fake);
        command::readArgumentsAndMainClass(f.state, f.fake);
        command::assembleClassPath(f.state, f.fake);
        ASSERT_EQ(f.state.systemArguments.size(), 2u) << c.name;
        EXPECT_EQ(f.state.systemArguments[0].text,
                  "-Djava.library.path=" + f.bundle + "/Contents/MacOS")
            << c.name;
        EXPECT_EQ(f.state.systemArguments[1].text, "-Djava.class.path=" + c.expected(f)) << c.name;
    }
}

// A platform that lists folders in reverse name order, as a file system may.
struct ReversedListings : testing_support::FakePlatform {
    std::optional<std::vector<std::string>> directoryContents(const std::string &path) override {
        auto names = FakePlatform::directoryContents(path);
        if (names)
            std::sort(names->rbegin(), names->rend());
        return names;
    }
};

TEST_F(ClassPath, TheScanTakesNamesEndingInDotJarInNameOrder) {
    for (const char *name : {"a.jar", "b.JAR", "notes.txt", "c.jar", "Z.jar"})
        dir.write(std::string("App.app/Contents/Java/") + name, "");
    dir.mkdir("App.app/Contents/Java/x.jar");
    dir.mkdir("App.app/Contents/Java/Classes");

    ReversedListings reversed;
    command::startClassPath(state, fake);
    command::assembleClassPath(state, reversed);

    // By bytes, whatever order the listing came in; only the exact suffix counts, and
    // a folder named x.jar as well.
    ASSERT_EQ(state.systemArguments.size(), 2u);
    EXPECT_EQ(state.systemArguments[1].text,
              "-Djava.class.path=" + javaDir + "/Classes:" + javaDir + "/Z.jar:" + javaDir +
                  "/a.jar:" + javaDir + "/c.jar:" + javaDir + "/x.jar");
}

TEST_F(ClassPath, TheScanOfAJavaFolderThatCannotBeListedStopsTheLaunch) {
    fake.strings["JavaDirectoryNotFound"] = "The Java folder is missing.";
    struct Case {
        const char *name;
        std::function<void(CommandFixture &)> arrange;
    };
    const Case cases[] = {
        {"missing", [](CommandFixture &) {}},
        {"a file", [](CommandFixture &f) { f.dir.write("App.app/Contents/Java", "not a folder"); }},
    };
    for (const auto &c : cases) {
        CommandFixture f;
        f.fake.strings = fake.strings;
        c.arrange(f);
        command::startClassPath(f.state, f.fake);
        auto error = errorOf([&] { command::assembleClassPath(f.state, f.fake); });
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->name(), "JavaLaunchError") << c.name;
        EXPECT_EQ(error->reason(), "The Java folder is missing.") << c.name;
    }
}

TEST_F(ClassPath, WithoutAClassPathToCollectTheScanStillNeedsTheJavaFolder) {
    // As JNLP mode leaves it: no class path property, but the folder is still listed.
    command::startClassPath(state, fake);
    state.classPath.reset();
    auto error = errorOf([&] { command::assembleClassPath(state, fake); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), "JavaDirectoryNotFound");

    dir.write("App.app/Contents/Java/a.jar", "");
    command::assembleClassPath(state, fake);
    EXPECT_EQ(textsOf(state.systemArguments),
              std::vector<std::string>{"-Djava.library.path=" + bundle + "/Contents/MacOS"});
}
