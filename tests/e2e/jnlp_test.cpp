// JNLP mode end to end on the recording libjli: the exact command line for an
// in-bundle runtime, the private copy of the JNLP file in the temporary folder, and a
// later failure that leaves the copy behind.
#include "harness.hpp"
#include "launch_context_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using formats::Dictionary;
using formats::Value;
using testing::ElementsAre;
using testing::ElementsAreArray;

const std::string kLaunchTag = "int launch(char *, int, char **)";

struct RecordingBundle : Bundle {
    RecordingBundle() { installRecordingRuntime("jre"); }
};

// "jnlpFile." + six letters or digits + ".jnlp", as the unique-name creation makes it.
bool isCopyName(const std::string &name) {
    const std::string head = "jnlpFile.", tail = ".jnlp";
    if (name.size() != head.size() + 6 + tail.size() || !name.starts_with(head) ||
        !name.ends_with(tail))
        return false;
    return std::all_of(name.begin() + static_cast<long>(head.size()),
                       name.end() - static_cast<long>(tail.size()),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::vector<std::string> namesIn(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The process's file-creation mask for one scope.
class FileCreationMask {
  public:
    explicit FileCreationMask(mode_t mask) : previous_(umask(mask)) {}
    ~FileCreationMask() { umask(previous_); }
    FileCreationMask(const FileCreationMask &) = delete;
    FileCreationMask &operator=(const FileCreationMask &) = delete;

  private:
    mode_t previous_;
};

TEST(Jnlp, TheCommandLineForAnInBundleRuntimeIsExact) {
    // The runtime's jars and policy come from its home, where its library was found:
    // Contents/Home, or Contents/Home/jre for a Java 8 JDK; never from its folder in
    // PlugIns, which holds no lib folder.
    const struct {
        JliLayout layout;
        const char *home; // below the runtime's folder in PlugIns
    } layouts[] = {
        {JliLayout::LibJli, "/Contents/Home"},
        {JliLayout::JreLibJli, "/Contents/Home/jre"},
        {JliLayout::Lib, "/Contents/Home"},
    };
    for (const auto &l : layouts) {
        SCOPED_TRACE(l.home);
        Bundle bundle;
        bundle.installRecordingRuntime("jre", l.layout);
        LaunchContext context = prepareLaunchContext(bundle);
        bundle.writeFile("app.jnlp", "<jnlp/>\n");
        bundle.writeInfoPlist(
            plist({{"JVMRuntime", "jre"},
                   {"JVMDebug", true},
                   {"JVMJNLPLauncher", "app.jnlp"},
                   {"JVMMainClassName", "com.example.NotUsed"},
                   {"JVMOptions", texts({"-Dbundle.option=$APP_ROOT", "-Druntime=$JVM_RUNTIME"})},
                   {"JVMArguments", texts({"--bundle-argument"})}}));
        context.environment.emplace_back("TMPDIR", bundle.temp().mkdir("tmp").string());
        RunResult result =
            bundle.run({.arguments = {"program"}, .environment = context.environment});
        ASSERT_EQ(result.exitStatus, 0) << result.describe();
        ASSERT_EQ(result.calls.size(), 1u) << result.describe();
        const JliCall &call = result.calls[0];
        std::vector<std::string> argv = call.arguments();
        ASSERT_GE(argv.size(), 2u);
        const std::string copy = argv[argv.size() - 2];

        const std::string root = bundle.str();
        const std::string folder = root + "/Contents/PlugIns/jre";
        const std::string home = folder + l.home;
        std::vector<std::string> expected = {bundle.executable().string(),
                                             "-Djava.library.path=" + root + "/Contents/MacOS"};
        // No class path property: the launch context follows the library path directly.
        expected.insert(expected.end(), context.entries.begin(), context.entries.end());
        expected.insert(expected.end(),
                        {
                            "-Dbundle.option=" + root,
                            // $JVM_RUNTIME stays the runtime's folder.
                            "-Druntime=" + folder,
                            "-classpath",
                            home + "/lib/deploy.jar",
                            "-Dsun.awt.warmup=true",
                            "-Xverify:remote",
                            "-Djnlpx.remove=true",
                            "-DtrustProxy=true",
                            "-Djava.security.policy=file:" + home + "/lib/security/javaws.policy",
                            "-Xbootclasspath/a:" + home + "/lib/javaws.jar:" + home +
                                "/lib/deploy.jar:" + home + "/lib/plugin.jar",
                            "com.sun.javaws.Main",
                            "--bundle-argument",
                            copy,
                            "program",
                        });
        EXPECT_THAT(argv, ElementsAreArray(expected));
        EXPECT_TRUE(isCopyName(fs::path(copy).filename().string())) << copy;
        EXPECT_EQ(call.appclassc, 1);
        EXPECT_THAT(call.appclassv, ElementsAre(home + "/lib/deploy.jar"));
        EXPECT_TRUE(result.logged(kLaunchTag + " Main Class Name: 'com.sun.javaws.Main'"))
            << result.describe();
    }
}

TEST(Jnlp, TheCopyIsAPrivateExactFileWithAFreshNameInTheTemporaryFolder) {
    // Bytes no text reading would keep, and more of them than one read takes.
    std::string bytes;
    for (std::size_t i = 0; bytes.size() < 200 * 1024 + 7; ++i)
        bytes += std::string("\0\r\n\xff\xfe<jnlp>\xc3\xa9", 13) + std::to_string(i);
    struct Case {
        const char *what;
        std::string fileName;
        std::optional<std::string> inBundleFolder, inJavaFolder;
        std::string temporarySuffix; // behind the temporary folder's path in TMPDIR
    } cases[] = {
        {"in both places: the bundle folder's", "app.jnlp", bytes, "the one in Contents/Java", ""},
        {"in Contents/Java only", "app.jnlp", std::nullopt, bytes, ""},
        {"a relative name, and TMPDIR ending in a slash", "Contents/Resources/start.jnlp", bytes,
         std::nullopt, "/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBundle bundle;
        if (c.inBundleFolder)
            bundle.writeFile(c.fileName, *c.inBundleFolder);
        if (c.inJavaFolder)
            bundle.writeFile("Contents/Java/" + c.fileName, *c.inJavaFolder);
        bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"}, {"JVMJNLPLauncher", c.fileName}}));
        const fs::path temporary = bundle.temp().mkdir("tmp");

        RunResult result;
        {
            // With no mask at all, the mode shows what the launcher itself asks for.
            FileCreationMask noMask(0);
            result =
                bundle.run({.environment = {{"TMPDIR", temporary.string() + c.temporarySuffix}}});
        }
        ASSERT_EQ(result.exitStatus, 0) << result.describe();
        ASSERT_EQ(result.calls.size(), 1u) << result.describe();
        const std::string copy = result.calls[0].arguments().back();
        const std::string name = fs::path(copy).filename().string();
        EXPECT_EQ(copy, temporary.string() + "/" + name);
        EXPECT_TRUE(isCopyName(name)) << name;
        EXPECT_THAT(namesIn(temporary), ElementsAre(name)) << "the reserved name is the copy";

        struct stat info {};
        ASSERT_EQ(lstat(copy.c_str(), &info), 0) << copy;
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_EQ(info.st_uid, getuid());
        EXPECT_TRUE(testing_support::readFile(copy) == bytes) << "the content, byte for byte";
    }
}

TEST(Jnlp, WithoutContentsJavaOnlyAClassPathKeySavesTheLaunch) {
    // The copy is made before the class path is assembled, and stays in every case.
    const std::string jnlp = "<?xml version=\"1.0\"?>\n<jnlp codebase=\"file:/tmp\"/>\n";
    struct Case {
        const char *what;
        Dictionary keys;
        std::optional<std::string> alert;
    } cases[] = {
        {"neither JVMClassPath nor JVMJARLauncher", plist({}), "JavaDirectoryNotFound"},
        {"JVMClassPath", plist({{"JVMClassPath", texts({"$APP_ROOT/Contents/Java/app.jar"})}}),
         std::nullopt},
        {"JVMJARLauncher", plist({{"JVMJARLauncher", "app.jar"}}), std::nullopt},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBundle bundle;
        fs::remove_all(bundle.path() / "Contents/Java");
        bundle.writeFile("app.jnlp", jnlp);
        c.keys.set("JVMRuntime", "jre");
        c.keys.set("JVMJNLPLauncher", "app.jnlp");
        bundle.writeInfoPlist(c.keys);
        const fs::path temporary = bundle.temp().mkdir("tmp");
        RunResult result = bundle.run({.environment = {{"TMPDIR", temporary.string()}}});

        std::vector<std::string> names = namesIn(temporary);
        ASSERT_EQ(names.size(), 1u) << result.describe();
        EXPECT_TRUE(isCopyName(names[0])) << names[0];
        EXPECT_EQ(testing_support::readFile(temporary / names[0]), jnlp);
        if (c.alert) {
            EXPECT_EQ(result.exitStatus, 1) << result.describe();
            EXPECT_EQ(result.alert(), c.alert) << result.describe();
            EXPECT_TRUE(result.calls.empty());
            continue;
        }
        EXPECT_EQ(result.exitStatus, 0) << result.describe();
        ASSERT_EQ(result.calls.size(), 1u) << result.describe();
        std::vector<std::string> argv = result.calls[0].arguments();
        EXPECT_EQ(std::count_if(argv.begin(), argv.end(),
                                [](const std::string &a) {
                                    return a.starts_with("-Djava.class.path=") || a == "-jar";
                                }),
                  0)
            << "no class path property and no jar to start";
        ASSERT_GE(argv.size(), 2u);
        EXPECT_THAT(std::vector<std::string>(argv.end() - 2, argv.end()),
                    ElementsAre("com.sun.javaws.Main", (temporary / names[0]).string()));
    }
}

} // namespace
} // namespace e2e
