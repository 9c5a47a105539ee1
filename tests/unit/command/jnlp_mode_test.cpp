// JNLP mode: the runtime's JNLP launcher class, its fixed options, and the private
// temporary copy of the bundle's JNLP file.
#include "command_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

using command_testing::CommandFixture;
using command_testing::errorOf;
using command_testing::textOf;
using command_testing::texts;
using command_testing::textsOf;
using testing_support::readFile;
namespace fs = std::filesystem;

namespace {

struct JnlpMode : CommandFixture, ::testing::Test {
    JnlpMode() {
        state.jnlpMode = true;
        state.jnlpFileName = "app.jnlp";
        state.runtimePath = "/R";
        state.javaDirectory = javaDir;
    }

    std::vector<fs::path> temporaryFiles() const {
        std::vector<fs::path> files;
        for (const auto &entry : fs::directory_iterator(fake.tempDir))
            files.push_back(entry.path());
        return files;
    }
};

bool isCopyName(const fs::path &path) {
    static const std::regex pattern(R"(jnlpFile\.[A-Za-z0-9]{6}\.jnlp)");
    return std::regex_match(path.filename().string(), pattern);
}

// Plants something at the reserved name in the moment between its removal and the
// copy, as another process could.
struct PlantingPlatform : testing_support::FakePlatform {
    std::function<void(const std::string &)> plant;
    bool removeFile(const std::string &path) override {
        bool removed = FakePlatform::removeFile(path);
        plant(path);
        return removed;
    }
};

} // namespace

TEST_F(JnlpMode, FixedOptionsFollowTheBundlesOptionsAndTheCopyFollowsItsArguments) {
    struct Case {
        const char *runtime;
        const char *deployJar;
    };
    // Entry 2 is a path join; entries 7 and 8 insert the runtime path as it is.
    for (const Case &c : {Case{"/R", "/R/lib/deploy.jar"}, Case{"/R/", "/R/lib/deploy.jar"}}) {
        CommandFixture f;
        f.dir.write("App.app/app.jnlp", "<jnlp/>");
        f.set("JVMOptions", texts({"-Xmx1g"}));
        f.set("JVMArguments", texts({"--verbose"}));
        f.set("JVMMainClassName", "com.example.Main");
        f.state.jnlpMode = true;
        f.state.jnlpFileName = "app.jnlp";
        f.state.runtimePath = c.runtime;
        command::startClassPath(f.state, f.fake);
        command::readOptions(f.state, f.fake);
        command::readArgumentsAndMainClass(f.state, f.fake);
        command::applyJnlpMode(f.state, f.fake);

        const std::string r = c.runtime;
        EXPECT_EQ(textsOf(f.state.options),
                  (std::vector<std::string>{
                      "-Xmx1g", "-classpath", c.deployJar, "-Dsun.awt.warmup=true",
                      "-Xverify:remote", "-Djnlpx.remove=true", "-DtrustProxy=true",
                      "-Djava.security.policy=file:" + r + "/lib/security/javaws.policy",
                      "-Xbootclasspath/a:" + r + "/lib/javaws.jar:" + r + "/lib/deploy.jar:" + r +
                          "/lib/plugin.jar"}))
            << c.runtime;
        EXPECT_EQ(f.state.appClassPath, c.deployJar);
        EXPECT_EQ(textOf(f.state.mainClass), "com.sun.javaws.Main");
        EXPECT_FALSE(f.state.classPath);
        ASSERT_TRUE(f.state.jnlpCopyPath);
        EXPECT_EQ(textsOf(f.state.arguments),
                  (std::vector<std::string>{"--verbose", *f.state.jnlpCopyPath}));
    }
}

TEST_F(JnlpMode, TheCopyIsAPrivateExactCopyTakenFromTheBundleFolderFirst) {
    // Bytes a text copy would mangle: a NUL, a byte that is not UTF-8, line ends.
    static const char bytes[] = "<jnlp>\0\xff\r\nbundle</jnlp>";
    const std::string inBundle(bytes, sizeof bytes - 1);
    const std::string inJava = "<jnlp>java</jnlp>\n";
    struct Case {
        bool bundleFile;
        bool javaFile;
        std::string expected;
    };
    for (const Case &c : {Case{true, true, inBundle}, Case{false, true, inJava}}) {
        CommandFixture f;
        if (c.bundleFile)
            f.dir.write("App.app/app.jnlp", inBundle);
        if (c.javaFile)
            f.dir.write("App.app/Contents/Java/app.jnlp", inJava);
        f.state.jnlpFileName = "app.jnlp";
        f.state.runtimePath = "/R";
        f.state.javaDirectory = f.javaDir;
        command::applyJnlpMode(f.state, f.fake);

        ASSERT_TRUE(f.state.jnlpCopyPath);
        fs::path copy = *f.state.jnlpCopyPath;
        EXPECT_EQ(copy.parent_path(), fs::path(f.fake.tempDir));
        EXPECT_TRUE(isCopyName(copy)) << copy;
        EXPECT_EQ(readFile(copy), c.expected);
        EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        // The reserved empty file became the copy: nothing else is left behind.
        EXPECT_EQ(fs::directory_iterator(f.fake.tempDir)->path(), copy);
        EXPECT_EQ(std::distance(fs::directory_iterator(f.fake.tempDir), fs::directory_iterator()),
                  1);
    }
}

TEST_F(JnlpMode, AJnlpFileInNeitherPlaceStopsWithTheCopyFailure) {
    auto error = errorOf([&] { command::applyJnlpMode(state, fake); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->name(), "Error while copying JNLP File");
    EXPECT_EQ(error->reason(), "File copy error");
    // The message alone, no tag; the second place was taken without testing it.
    ASSERT_EQ(fake.logLines.size(), 1u);
    EXPECT_EQ(fake.logLines[0].rfind("Error: ", 0), 0u) << fake.logLines[0];
    EXPECT_NE(fake.logLines[0].find(javaDir + "/app.jnlp"), std::string::npos) << fake.logLines[0];
    EXPECT_FALSE(state.jnlpCopyPath);
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(JnlpMode, SomethingPlantedAtTheCopyNameIsNeitherFollowedNorOverwritten) {
    dir.write("App.app/app.jnlp", "<jnlp>from the bundle</jnlp>");
    const fs::path victim = dir.write("victim", "original");
    const fs::path notYet = dir.path() / "not-yet";
    struct Case {
        const char *name;
        std::function<void(const fs::path &)> plant;
        std::function<bool(const fs::path &)> stillThere;
    };
    const Case cases[] = {
        {"a link to a file", [&](const fs::path &at) { fs::create_symlink(victim, at); },
         [&](const fs::path &at) { return fs::read_symlink(at) == victim; }},
        {"a dangling link", [&](const fs::path &at) { fs::create_symlink(notYet, at); },
         [&](const fs::path &at) { return fs::read_symlink(at) == notYet; }},
        {"a file", [](const fs::path &at) { std::ofstream(at) << "planted"; },
         [](const fs::path &at) { return readFile(at) == "planted"; }},
    };
    for (const auto &c : cases) {
        PlantingPlatform planting;
        planting.bundle = bundle;
        planting.tempDir = fake.tempDir;
        fs::path plantedAt;
        planting.plant = [&](const std::string &at) {
            plantedAt = at;
            c.plant(at);
        };
        core::LaunchState s = state;
        auto error = errorOf([&] { command::applyJnlpMode(s, planting); });
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->reason(), "File copy error") << c.name;
        ASSERT_EQ(planting.logLines.size(), 1u) << c.name;
        EXPECT_EQ(planting.logLines[0].rfind("Error: ", 0), 0u) << c.name;
        EXPECT_TRUE(c.stillThere(plantedAt)) << c.name;
        EXPECT_EQ(readFile(victim), "original") << c.name;
        EXPECT_FALSE(fs::exists(notYet)) << c.name;
        EXPECT_FALSE(s.jnlpCopyPath) << c.name;
        fs::remove(plantedAt);
    }
}

TEST_F(JnlpMode, NoTemporaryFileStopsWithItsOwnLineAndTheCopyFailure) {
    dir.write("App.app/app.jnlp", "<jnlp/>");
    fake.tempDir = dir.str() + "/no-such-folder";
    auto error = errorOf([&] { command::applyJnlpMode(state, fake); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->name(), "Error while copying JNLP File");
    EXPECT_EQ(error->reason(), "File copy error");
    ASSERT_EQ(fake.logLines.size(), 2u);
    EXPECT_EQ(fake.logLines[0], "const char *tmpFile() Error while creating tmp file");
    EXPECT_EQ(fake.logLines[1].rfind("Error: ", 0), 0u) << fake.logLines[1];
    EXPECT_FALSE(state.jnlpCopyPath);
    EXPECT_EQ(textsOf(state.arguments), std::vector<std::string>{});
}

TEST_F(JnlpMode, TmpFileReservesANewEmptyFileEachTime) {
    auto first = command::tmpFile(fake);
    auto second = command::tmpFile(fake);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const auto &path : {*first, *second}) {
        EXPECT_TRUE(isCopyName(path)) << path;
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(fake.tempDir));
        EXPECT_EQ(fs::file_size(path), 0u);
    }
    EXPECT_TRUE(fake.logLines.empty());
}

TEST_F(JnlpMode, InTheLaunchNoMainClassIsNeededAndNoClassPathPropertyIsMade) {
    dir.write("App.app/app.jnlp", "<jnlp/>");
    dir.mkdir("App.app/Contents/Java");
    state.isDebugging = true;
    set("JVMMainClassName", "com.example.Ignored");
    set("JVMClassPath", texts({"ignored.jar"}));
    runClassPathAndOptionSteps();
    EXPECT_EQ(textsOf(state.systemArguments),
              std::vector<std::string>{"-Djava.library.path=" + bundle + "/Contents/MacOS"});
    EXPECT_EQ(fake.linesContaining("Main Class Name:"),
              std::vector<std::string>{
                  "int launch(char *, int, char **) Main Class Name: 'com.sun.javaws.Main'"});
}

TEST_F(JnlpMode, AMissingJavaFolderStillStopsTheLaunchAndLeavesTheCopyBehind) {
    dir.write("App.app/app.jnlp", "<jnlp/>");
    auto error = errorOf([&] { runClassPathAndOptionSteps(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->name(), "JavaLaunchError");
    EXPECT_EQ(error->reason(), "JavaDirectoryNotFound");
    auto left = temporaryFiles();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(isCopyName(left[0]));
    EXPECT_EQ(readFile(left[0]), "<jnlp/>");
}
