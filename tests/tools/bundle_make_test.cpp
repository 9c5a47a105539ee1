// bundle-make run for real: the bundles it makes are started by the launcher, on the
// machine's JDK and on the recording libjli; every refusal leaves nothing behind.
#include "build_kind.hpp"
#include "formats/object_file/object_file.hpp"
#include "formats/plist_reader.hpp"
#include "formats/plist_writer.hpp"
#include "formats/strings_file.hpp"
#include "jar_writer.hpp"
#include "json_reader.hpp"
#include "support/hidden_java.hpp"
#include "support/temp_dir.hpp"
#include "sys/child_process.hpp"
#include "tool_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

namespace tools_test {
namespace {

// Every path of a folder tree, links shown with their targets.
std::vector<std::string> treeListing(const fs::path &folder) {
    std::vector<std::string> listing;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        std::string line = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink())
            line += " -> " + fs::read_symlink(entry.path()).string();
        listing.push_back(line);
    }
    std::sort(listing.begin(), listing.end());
    return listing;
}

// A property-list value in words, to compare with what a test expects.
std::string shown(const formats::Value &value) {
    if (auto text = value.asString())
        return *text;
    if (auto flag = std::get_if<bool>(&value.v))
        return *flag ? "true" : "false";
    std::string out;
    if (auto list = value.asArray()) {
        for (const auto &item : *list)
            out += (out.empty() ? "" : " | ") + shown(item);
        return "[" + out + "]";
    }
    if (auto dictionary = value.asDictionary()) {
        for (const auto &[key, item] : dictionary->entries())
            out += (out.empty() ? "" : " | ") + key + " -> " + shown(item);
        return "{" + out + "}";
    }
    return "?";
}

formats::Dictionary readInfo(const fs::path &bundle) {
    auto root = formats::parsePropertyList(readFile(bundle / "Contents/Info.plist"));
    if (!root || !root->asDictionary())
        throw std::runtime_error("the Info.plist does not parse");
    return *root->asDictionary();
}

std::string infoValue(const formats::Dictionary &info, const std::string &key) {
    const formats::Value *value = info.find(key);
    return value ? shown(*value) : "(absent)";
}

std::vector<std::string> inspectedArguments(const Json &report) {
    std::vector<std::string> texts;
    for (const Json &entry : report["arguments"].array())
        texts.push_back(entry["text"].text());
    return texts;
}

class BundleMake : public testing::Test {
  protected:
    void SetUp() override {
        root = fs::canonical(temp.path());
        fs::create_directories(root / "home");
        jar = (root / "input/app.jar").string();
        writeJarWithClasses(jar, "Manifest-Version: 1.0\r\nMain-Class: org.example.Main\r\n\r\n",
                            {"org.example.Main", "org.example.Other"});
    }

    std::vector<std::string> makeCommand(const fs::path &output) const {
        return {BuildPaths::bundleMake(),
                "--name",
                "App",
                "--identifier",
                "org.example.app",
                "--jar",
                jar,
                "--main-class",
                "org.example.Main",
                "--output",
                output.string()};
    }

    testing_support::TempDir temp;
    fs::path root;
    std::string jar;
};

TEST_F(BundleMake, MakesABundleThatStartsOnTheMachinesJdk) {
    auto helloJar = BuildPaths::helloJar();
    auto jdk = BuildPaths::jdkHome();
    if (!helloJar || !jdk)
        GTEST_SKIP() << "no JDK with javac in this build";
    const fs::path bundle = root / "Hello.app";
    ToolRun made = run({BuildPaths::bundleMake(),
                        "--name",
                        "Hello",
                        "--identifier",
                        "org.example.hello",
                        "--jar",
                        *helloJar,
                        "--main-class",
                        "Hello",
                        "--option",
                        "-Ddemo.greeting=started from $APP_ROOT",
                        "--default-option",
                        "-Xmx=-Xmx256m",
                        "--argument",
                        "from the bundle",
                        "--working-directory",
                        "$APP_ROOT/Contents/Resources",
                        "--runtime",
                        *jdk,
                        "--link-runtime",
                        "--debug",
                        "--output",
                        bundle.string()});
    ASSERT_EQ(made.exitStatus, 0) << made.describe();

    // A mirror of the JDK: real folders holding links, and the library under the name
    // the launcher looks for, leading to the JDK's own.
    const fs::path home = bundle / "Contents/PlugIns" / fs::path(*jdk).filename() / "Contents/Home";
    EXPECT_FALSE(fs::is_symlink(home));
    EXPECT_TRUE(fs::is_symlink(home / "bin"));
    EXPECT_FALSE(fs::is_symlink(home / "lib"));
    EXPECT_TRUE(fs::is_symlink(home / "lib/libjli.so"));
    EXPECT_EQ(fs::canonical(home / "lib/jli/libjli.dylib"),
              fs::canonical(fs::path(*jdk) / "lib/libjli.so"));

    const std::vector<std::string> programArguments = {"first argument", "zweites Argument"};
    std::vector<std::string> inspectCommand = {BuildPaths::bundleInspect(), "--json",
                                               bundle.string(), "--"};
    inspectCommand.insert(inspectCommand.end(), programArguments.begin(), programArguments.end());
    ToolRun inspected = run(inspectCommand, isolatedEnvironment(root / "home"));
    ASSERT_EQ(inspected.exitStatus, 0) << inspected.describe();

    std::vector<std::string> launchCommand = {(bundle / "Contents/MacOS/Hello").string()};
    launchCommand.insert(launchCommand.end(), programArguments.begin(), programArguments.end());
    ToolRun launched = run(launchCommand, isolatedEnvironment(root / "home"));
    ASSERT_EQ(launched.exitStatus, 0) << launched.describe();
    EXPECT_THAT(
        launched.standardOutput,
        HasSubstr("arguments:         [from the bundle, first argument, zweites Argument]"));
    EXPECT_THAT(launched.standardOutput,
                HasSubstr("demo.greeting:     started from " + bundle.string() + "\n"));
    EXPECT_THAT(launched.standardOutput,
                HasSubstr("working directory: " + bundle.string() + "/Contents/Resources\n"));
    EXPECT_THAT(launched.standardOutput, HasSubstr("heap limit:        256 MiB"));

    // What bundle-inspect showed is, entry for entry, the command line the launcher
    // dumped before handing it to the JVM.
    std::vector<std::string> dumped = debugArgumentLines(launched.standardError);
    EXPECT_FALSE(dumped.empty()) << launched.describe();
    EXPECT_EQ(inspectedArguments(parseJson(inspected.standardOutput)), dumped);
}

// --fast-start's options come before the packager's, and its collector is left out
// when the packager names one (the JVM refuses to start with two) and for Java 17,
// whose serial collector cannot take the objects of its class-data archive.
TEST_F(BundleMake, FastStartLeavesTheCollectorToAPackagerWhoNamesOneAndToJava17) {
    auto helloJar = BuildPaths::helloJar();
    auto jdk = BuildPaths::jdkHome();
    if (!helloJar || !jdk)
        GTEST_SKIP() << "no JDK with javac in this build";
    // The build's JDK under a release file of another version: which version the
    // runtime says it is decides, and the bundle still starts.
    auto runtimeSaying = [&](const std::string &version) {
        const fs::path home = root / ("runtime-" + version);
        fs::create_directories(home);
        for (const auto &entry : fs::directory_iterator(*jdk))
            if (entry.path().filename() != "release")
                fs::create_symlink(entry.path(), home / entry.path().filename());
        std::ofstream(home / "release") << "JAVA_VERSION=\"" << version << "\"\n";
        return home.string();
    };
    const std::string java17 = runtimeSaying("17.0.15");
    const std::string java25 = runtimeSaying("25.0.1");
    struct Case {
        const std::string &runtime;
        std::vector<std::string> given;
        const char *options;
    };
    const Case cases[] = {
        {java25, {}, "[-XX:TieredStopAtLevel=1 | -XX:+UseSerialGC]"},
        {java25, {"--option", "-Xss2m"}, "[-XX:TieredStopAtLevel=1 | -XX:+UseSerialGC | -Xss2m]"},
        {java25,
         {"--option", "-XX:+UseParallelGC"},
         "[-XX:TieredStopAtLevel=1 | -XX:+UseParallelGC]"},
        {java25, {"--default-option", "gc=-XX:+UseG1GC"}, "[-XX:TieredStopAtLevel=1]"},
        {java17, {}, "[-XX:TieredStopAtLevel=1]"},
        {java17, {"--option", "-XX:+UseSerialGC"}, "[-XX:TieredStopAtLevel=1 | -XX:+UseSerialGC]"},
    };
    for (const Case &c : cases) {
        const fs::path bundle = root / "Hello.app";
        std::vector<std::string> command = {BuildPaths::bundleMake(),
                                            "--name",
                                            "Hello",
                                            "--identifier",
                                            "org.example.hello",
                                            "--jar",
                                            *helloJar,
                                            "--main-class",
                                            "Hello",
                                            "--runtime",
                                            c.runtime,
                                            "--link-runtime",
                                            "--fast-start",
                                            "--replace",
                                            "--output",
                                            bundle.string()};
        command.insert(command.end(), c.given.begin(), c.given.end());
        ToolRun made = run(command);
        ASSERT_EQ(made.exitStatus, 0) << made.describe();
        EXPECT_EQ(infoValue(readInfo(bundle), "JVMOptions"), c.options) << c.options;
        ToolRun launched =
            run({(bundle / "Contents/MacOS/Hello").string()}, isolatedEnvironment(root / "home"));
        EXPECT_EQ(launched.exitStatus, 0) << c.options << "\n" << launched.describe();
    }
}

TEST_F(BundleMake, KeepsTheFolderTheApplicationIsStartedFrom) {
    auto helloJar = BuildPaths::helloJar();
    auto jdk = BuildPaths::jdkHome();
    if (!helloJar || !jdk)
        GTEST_SKIP() << "no JDK with javac in this build";
    fs::create_directories(root / "made");
    ToolRun made =
        run({BuildPaths::bundleMake(), "--name", "Hello", "--identifier", "org.example.hello",
             "--jar", *helloJar, "--main-class", "Hello", "--keep-working-directory", "--runtime",
             *jdk, "--link-runtime", "--output", (root / "made/Hello.app").string()});
    ASSERT_EQ(made.exitStatus, 0) << made.describe();
    EXPECT_EQ(infoValue(readInfo(root / "made/Hello.app"), "WorkingDirectory"), ".");
    const fs::path bundle = root / "Hello.app";
    fs::rename(root / "made/Hello.app", bundle);
    fs::create_directories(root / "documents");

    ToolRun launched = run({(bundle / "Contents/MacOS/Hello").string(), "notes.txt"},
                           isolatedEnvironment(root / "home"), (root / "documents").string());
    ASSERT_EQ(launched.exitStatus, 0) << launched.describe();
    EXPECT_THAT(launched.standardOutput,
                HasSubstr("working directory: " + (root / "documents").string() + "\n"));

    ToolRun inspected = run({BuildPaths::bundleInspect(), "--json", bundle.string()},
                            isolatedEnvironment(root / "home"));
    for (const std::string &problem : problemTexts(parseJson(inspected.standardOutput)))
        EXPECT_THAT(problem, Not(HasSubstr("WorkingDirectory")));
    ToolRun shownText =
        run({BuildPaths::bundleInspect(), bundle.string()}, isolatedEnvironment(root / "home"));
    EXPECT_THAT(shownText.standardOutput,
                HasSubstr("Working directory: the folder the application is started from"));
}

TEST_F(BundleMake, WritesTheLayoutTheLauncherReadsAndCopiesTheRuntime) {
    auto recording = BuildPaths::recordingJli();
    if (!recording)
        GTEST_SKIP() << "no recording libjli in this build";
    // A runtime home with links that stay inside it (one written as an absolute path),
    // links that lead out of it (to a folder, to a file, to nothing), and what only
    // development needs of a JDK.
    const fs::path runtime = root / "runtimes/fake-jdk";
    fs::create_directories(runtime / "lib");
    fs::copy_file(*recording, runtime / "lib/libjli.so");
    fs::create_symlink("libjli.so", runtime / "lib/alias.so");
    fs::create_symlink(runtime / "lib/libjli.so", runtime / "lib/absolute.so");
    temp.write("runtimes/shared-docs/README", "docs");
    fs::create_symlink("README", root / "runtimes/shared-docs/LIESMICH");
    fs::create_symlink("../shared-docs", runtime / "docs");
    temp.write("etc/java/java.security", "security=configured");
    fs::create_directories(runtime / "conf/security");
    fs::create_symlink(root / "etc/java/java.security", runtime / "conf/security/java.security");
    fs::create_symlink(root / "etc/java/gone.cfg", runtime / "conf/gone.cfg");
    for (const char *development :
         {"jmods/java.base.jmod", "include/jni.h", "man/man1/java.1", "demo/README", "lib/src.zip"})
        temp.write("runtimes/fake-jdk/" + std::string(development), "development only");
    writeJar(root / "jars/b.jar", "Manifest-Version: 1.0\n");
    writeJar(root / "jars/a.jar", "Manifest-Version: 1.0\n");
    temp.write("jars/notes.txt", "not a jar");
    writeJar(root / "input/z.jar", "Manifest-Version: 1.0\n");

    const fs::path bundle = root / "Viewer.app";
    ToolRun made = run({BuildPaths::bundleMake(),
                        "--name",
                        "Viewer",
                        "--identifier",
                        "org.example.viewer",
                        "--jar",
                        (root / "input/z.jar").string(),
                        "--jar",
                        (root / "jars").string(),
                        "--main-class",
                        "org.example.Viewer",
                        "--option",
                        "-Dviewer.runtime=$JVM_RUNTIME",
                        "--option",
                        "-Xss2m",
                        "--default-option",
                        "-Xmx=-Xmx512m",
                        "--default-option",
                        "color=-Dviewer.color=blue",
                        "--argument",
                        "--from-bundle",
                        "--working-directory",
                        "$APP_ROOT/Contents",
                        "--debug",
                        "--ignore-psn",
                        "--runtime",
                        runtime.string(),
                        "--output",
                        bundle.string()});
    ASSERT_EQ(made.exitStatus, 0) << made.describe();

    const formats::Dictionary info = readInfo(bundle);
    const std::pair<const char *, const char *> expected[] = {
        {"CFBundleName", "Viewer"},
        {"CFBundleExecutable", "Viewer"},
        {"CFBundleIdentifier", "org.example.viewer"},
        {"JVMMainClassName", "org.example.Viewer"},
        {"JVMOptions", "[-Dviewer.runtime=$JVM_RUNTIME | -Xss2m]"},
        {"JVMDefaultOptions", "{-Xmx -> -Xmx512m | color -> -Dviewer.color=blue}"},
        {"JVMArguments", "[--from-bundle]"},
        {"JVMRuntime", "fake-jdk"},
        {"WorkingDirectory", "$APP_ROOT/Contents"},
        {"JVMDebug", "true"},
        {"IgnorePSN", "true"},
        {"JVMVersion", "(absent)"},
        {"JVMJARLauncher", "(absent)"},
        // The order of the --jar options, a folder's jars by name.
        {"JVMClassPath", "[$APP_ROOT/Contents/Java/z.jar | $APP_ROOT/Contents/Java/a.jar | "
                         "$APP_ROOT/Contents/Java/b.jar]"},
        {"CFBundlePackageType", "APPL"},
        {"CFBundleInfoDictionaryVersion", "6.0"},
        {"NSHighResolutionCapable", "true"},
        {"CFBundleShortVersionString", "(absent)"},
    };
    for (const auto &[key, value] : expected)
        EXPECT_EQ(infoValue(info, key), value) << key;

    const fs::path executable = bundle / "Contents/MacOS/Viewer";
    EXPECT_EQ(fs::status(executable).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_LT(fs::file_size(executable), fs::file_size(BuildPaths::launcher())) << "stripped";
    EXPECT_EQ(sortedNames(bundle / "Contents/Java"),
              (std::vector<std::string>{"a.jar", "b.jar", "z.jar"}));

    // The failure texts, read as the launcher reads them.
    const fs::path strings = bundle / "Contents/Resources/en.lproj/Localizable.strings";
    formats::Dictionary texts = formats::parseStringsFile(readFile(strings), strings);
    for (const char *key :
         {"JRELoadError", "JRExLoadFullError", "JDKxLoadFullError", "BundlePathContainsColon",
          "MainClassNameRequired", "JavaDirectoryNotFound"}) {
        ASSERT_TRUE(texts.find(key)) << key;
        const std::string text = *texts.find(key)->asString();
        const bool isFormat = std::string(key).find("xLoadFull") != std::string::npos;
        std::size_t placeholders = 0;
        for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1))
            ++placeholders;
        EXPECT_EQ(placeholders, isFormat ? 1u : 0u) << key << ": " << text;
        if (isFormat) {
            EXPECT_THAT(text, HasSubstr("%d")) << key;
        }
    }

    // The runtime is copied so that it needs nothing outside the bundle: links inside
    // stay relative links, what a link out of it leads to is copied in its place, a
    // link to nothing is left out (and said so), and so is what only development needs.
    // The library name the launcher looks for is added.
    const fs::path home = bundle / "Contents/PlugIns/fake-jdk/Contents/Home";
    EXPECT_EQ(treeListing(home),
              (std::vector<std::string>{"conf", "conf/security", "conf/security/java.security",
                                        "docs", "docs/LIESMICH -> README", "docs/README", "lib",
                                        "lib/absolute.so -> libjli.so", "lib/alias.so -> libjli.so",
                                        "lib/jli", "lib/jli/libjli.dylib -> ../libjli.so",
                                        "lib/libjli.so"}));
    EXPECT_EQ(readFile(home / "conf/security/java.security"), "security=configured");
    EXPECT_THAT(made.standardError, HasSubstr("left out " + runtime.string() + "/conf/gone.cfg"));

    // The launcher starts it; bundle-inspect showed exactly what it passes.
    const fs::path record = root / "record.txt";
    Environment environment = isolatedEnvironment(root / "home");
    environment.push_back({"RECORDING_JLI_OUT", record.string()});
    ToolRun launched = run({executable.string(), "one", "-psn_0_42"}, environment);
    ASSERT_EQ(launched.exitStatus, 0) << launched.describe();
    auto calls = recordedArgumentVectors(record);
    ASSERT_EQ(calls.size(), 1u) << launched.describe();
    const std::vector<std::string> &vector = calls.front();
    EXPECT_EQ(std::vector<std::string>(vector.end() - 2, vector.end()),
              (std::vector<std::string>{"--from-bundle", "one"}));
    EXPECT_THAT(vector, testing::Contains("-Dviewer.runtime=" + bundle.string() +
                                          "/Contents/PlugIns/fake-jdk"));
    const std::string java = bundle.string() + "/Contents/Java/";
    EXPECT_THAT(vector, testing::Contains("-Djava.class.path=" + java + "z.jar:" + java +
                                          "a.jar:" + java + "b.jar"));

    ToolRun inspected =
        run({BuildPaths::bundleInspect(), "--json", bundle.string(), "--", "one", "-psn_0_42"},
            isolatedEnvironment(root / "home"));
    ASSERT_EQ(inspected.exitStatus, 0) << inspected.describe();
    EXPECT_EQ(inspectedArguments(parseJson(inspected.standardOutput)), vector);
}

TEST_F(BundleMake, PlacesARuntimeOfEachLayoutSoThatTheLauncherLoadsIt) {
    auto recording = BuildPaths::recordingJli();
    if (!recording)
        GTEST_SKIP() << "no recording libjli in this build";
    struct Case {
        const char *what;
        const char *runtime; // its folder under <root>/runtimes
        const char *libjli;  // where the runtime keeps it
        bool link;
    };
    const Case cases[] = {
        {"a JDK home, copied", "jdk-17", "lib/libjli.so", false},
        {"a JDK home, linked", "jdk-17", "lib/libjli.so", true},
        {"a Java 11 home, linked", "jdk-11", "lib/jli/libjli.so", true},
        {"a runtime folder with Contents/Home, copied", "jdk-17.jdk",
         "Contents/Home/lib/libjli.dylib", false},
        {"a runtime folder with Contents/Home, linked", "jdk-17.jdk",
         "Contents/Home/lib/libjli.dylib", true},
    };
    for (const Case &c : cases) {
        const fs::path runtime = root / "runtimes" / c.runtime;
        if (!fs::exists(runtime)) {
            fs::create_directories((runtime / c.libjli).parent_path());
            fs::copy_file(*recording, runtime / c.libjli);
            temp.write("runtimes/" + std::string(c.runtime) + "/release", "JAVA_VERSION=\"17\"");
        }
        const std::vector<std::string> before = treeListing(runtime);

        const fs::path bundle = root / "App.app";
        std::vector<std::string> command = makeCommand(bundle);
        command.insert(command.end(), {"--runtime", runtime.string()});
        if (c.link)
            command.push_back("--link-runtime");
        ToolRun made = run(command);
        ASSERT_EQ(made.exitStatus, 0) << c.what << "\n" << made.describe();

        const fs::path record = root / "record.txt";
        Environment environment = isolatedEnvironment(root / "home");
        environment.push_back({"RECORDING_JLI_OUT", record.string()});
        ToolRun launched = run({(bundle / "Contents/MacOS/App").string()}, environment);
        EXPECT_EQ(launched.exitStatus, 0) << c.what << "\n" << launched.describe();
        EXPECT_EQ(recordedArgumentVectors(record).size(), 1u) << c.what << "\n"
                                                              << launched.describe();
        // Nothing was added to the runtime the bundle was made from.
        EXPECT_EQ(treeListing(runtime), before) << c.what;

        fs::remove_all(bundle);
        fs::remove(record);
    }
}

TEST_F(BundleMake, WritesTheKeyOfEachWayToStart) {
    temp.write("input/app.jnlp", "<jnlp/>");
    // A JAR launcher whose Class-Path (continued in the middle of a name, with an
    // escaped space) names the other jars, one of them only through another jar.
    writeJar(root / "chain/launcher.jar",
             "Manifest-Version: 1.0\r\nClass-Path: app.jar one%20tw\r\n "
             "o.jar next.jar\r\nMain-Class: org.example.Main\r\n\r\n",
             /*deflated=*/true);
    writeJar(root / "chain/one two.jar", "Manifest-Version: 1.0\n");
    writeJar(root / "chain/next.jar", "Manifest-Version: 1.0\nClass-Path: ./third.jar\n");
    writeJar(root / "chain/third.jar", "Manifest-Version: 1.0\n");
    struct Case {
        const char *what;
        std::vector<std::string> extra; // replaces --main-class
        std::vector<std::pair<const char *, const char *>> keys;
        const char *javaFile;
    };
    const Case cases[] = {
        {"a version for the system search",
         {"--main-class", "org.example.Main", "--jvm-version", "11"},
         {{"JVMVersion", "11"}, {"JVMRuntime", "(absent)"}},
         "app.jar"},
        {"a JAR launcher among the jars",
         {"--jar-launcher", "app.jar"},
         {{"JVMJARLauncher", "app.jar"}, {"JVMMainClassName", "(absent)"}},
         "app.jar"},
        {"a JAR launcher whose manifest names the other jars",
         {"--jar", (root / "chain").string(), "--jar-launcher", "launcher.jar"},
         {{"JVMJARLauncher", "launcher.jar"}, {"JVMClassPath", "(absent)"}},
         "third.jar"},
        {"a JNLP file",
         {"--jnlp", (root / "input/app.jnlp").string()},
         {{"JVMJNLPLauncher", "app.jnlp"},
          {"JVMMainClassName", "(absent)"},
          {"JVMClassPath", "(absent)"}},
         "app.jnlp"},
    };
    for (const Case &c : cases) {
        const fs::path bundle = root / (std::string(c.what) + ".app");
        std::vector<std::string> command = {
            BuildPaths::bundleMake(), "--name", "App", "--identifier",
            "org.example.app",        "--jar",  jar,   "--output",
            bundle.string()};
        command.insert(command.end(), c.extra.begin(), c.extra.end());
        ToolRun made = run(command);
        ASSERT_EQ(made.exitStatus, 0) << c.what << "\n" << made.describe();
        const formats::Dictionary info = readInfo(bundle);
        for (const auto &[key, value] : c.keys)
            EXPECT_EQ(infoValue(info, key), value) << c.what << ": " << key;
        EXPECT_TRUE(fs::is_regular_file(bundle / "Contents/Java" / c.javaFile)) << c.what;
    }
}

TEST_F(BundleMake, WarnsWhenJavaPreferencesCannotReachTheUsersDefaultOptions) {
    // On a Mac java.util.prefs files a node under its first three components, while
    // the launcher reads the overrides from the identifier's own defaults.
    struct Case {
        const char *identifier;
        const char *warning; // part of the warning, or nullptr for none
    };
    const Case cases[] = {
        {"org.example.app", nullptr},
        {"org.example.viewer.pro",
         "java.util.prefs keeps the node /org/example/viewer/pro/JVMOptions in "
         "org.example.viewer.plist"},
        {"example.viewer",
         "the node /example/viewer/JVMOptions in example.viewer.JVMOptions.plist"},
    };
    for (const Case &c : cases) {
        const fs::path bundle = root / (std::string(c.identifier) + ".app");
        std::vector<std::string> command = makeCommand(bundle);
        command[4] = c.identifier;
        ToolRun made = run(command);
        ASSERT_EQ(made.exitStatus, 0) << c.identifier << "\n" << made.describe();
        EXPECT_EQ(infoValue(readInfo(bundle), "CFBundleIdentifier"), c.identifier);
        if (c.warning) {
            EXPECT_THAT(made.standardError,
                        HasSubstr(std::string("bundle-make: warning: The bundle identifier '") +
                                  c.identifier + "'"));
            EXPECT_THAT(made.standardError, HasSubstr(c.warning)) << made.describe();
        } else {
            EXPECT_EQ(made.standardError, "") << made.describe();
        }
    }
}

TEST_F(BundleMake, ReadsArgumentsFromAFileWhereAnOptionMayStand) {
    // Paths in the file are taken from the folder bundle-make runs in; a value that
    // begins with @ is a value, not another file.
    temp.write("work/app.args", "# the viewer's options\n"
                                "--name 'My Viewer' --identifier org.example.viewer\n"
                                "--jar input.jar   --main-class org.example.Main\n"
                                "--option \"-Dgreeting=\\\"hello\\\" world\" # quoted\n"
                                "--argument @not-a-file --argument ''\n");
    fs::copy_file(jar, root / "work/input.jar");
    ToolRun made = run({BuildPaths::bundleMake(), "--debug", "@app.args", "--app-version", "2.0",
                        "--output", "out.app"},
                       {}, (root / "work").string());
    ASSERT_EQ(made.exitStatus, 0) << made.describe();
    const formats::Dictionary info = readInfo(root / "work/out.app");
    const std::pair<const char *, const char *> expected[] = {
        {"CFBundleName", "My Viewer"},
        {"CFBundleIdentifier", "org.example.viewer"},
        {"JVMClassPath", "[$APP_ROOT/Contents/Java/input.jar]"},
        {"JVMOptions", "[-Dgreeting=\"hello\" world]"},
        {"JVMArguments", "[@not-a-file | ]"},
        {"JVMDebug", "true"},
        {"CFBundleVersion", "2.0"},
    };
    for (const auto &[key, value] : expected)
        EXPECT_EQ(infoValue(info, key), value) << key;
}

TEST_F(BundleMake, EveryWarningBeginsWithWarning) {
    // A link to nothing in a resource folder is left out; without strip the launcher
    // keeps its symbols; an identifier java.util.prefs files elsewhere.
    temp.write("share/app/modes.xml", "<modes/>");
    fs::create_symlink(root / "gone", root / "share/app/old");
    fs::create_directories(root / "no-strip");
    struct Case {
        const char *what;
        std::vector<std::string> extra;
        const char *identifier;
        Environment environment;
        const char *warning;
    };
    const Case cases[] = {
        {"a link to nothing",
         {"--resource", (root / "share/app").string()},
         "org.example.app",
         {},
         "left out"},
        {"no strip",
         {},
         "org.example.app",
         {{"PATH", (root / "no-strip").string()}},
         "strip (binutils) is not installed"},
        {"an identifier of two components",
         {},
         "example.app",
         {},
         "The bundle identifier 'example.app'"},
        {"a minimum macOS older than the launcher's",
         {"--minimum-system-version", "10.9"},
         "org.example.app",
         {},
         "--minimum-system-version 10.9 is older than macOS 10.13"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> command = makeCommand(root / (std::string(c.what) + ".app"));
        command[4] = c.identifier;
        command.insert(command.end(), c.extra.begin(), c.extra.end());
        ToolRun made = run(command, c.environment);
        ASSERT_EQ(made.exitStatus, 0) << c.what << "\n" << made.describe();
        EXPECT_THAT(made.standardError, HasSubstr(c.warning)) << c.what;
        std::istringstream lines(made.standardError);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.starts_with("bundle-make: warning: ")) << c.what << ": " << line;
    }
}

TEST_F(BundleMake, TellsOfEachLongStepUnlessQuiet) {
    temp.write("runtimes/jre/lib/libjli.so", "a library");
    const std::string runtime = (root / "runtimes/jre").string();
    struct Case {
        const char *what;
        std::vector<std::string> extra;
        const char *standardError; // a regular expression
    };
    const Case cases[] = {
        {"a runtime copied",
         {"--runtime", runtime},
         "bundle-make: copying the runtime [^\n]*/runtimes/jre\n"
         "bundle-make: done in [0-9]+\\.[0-9] s\n"},
        // Warned of first: such a bundle works only here.
        {"mirrored",
         {"--runtime", runtime, "--link-runtime"},
         "bundle-make: warning: --link-runtime places the runtime as links to [^\n]*/runtimes/jre: "
         "the bundle works only on this machine[^\n]*\n"
         "bundle-make: mirroring the runtime [^\n]*\n"
         "bundle-make: done in [0-9]+\\.[0-9] s\n"},
        {"quiet", {"--runtime", runtime, "--quiet"}, ""},
        // No JDK tool runs here, so there is no command to show.
        {"verbose",
         {"--runtime", runtime, "--verbose"},
         "bundle-make: copying [^\n]*\nbundle-make: done in [^\n]*\n"},
        {"nothing long", {}, ""},
    };
    for (const Case &c : cases) {
        std::vector<std::string> command = makeCommand(root / (std::string(c.what) + ".app"));
        command.insert(command.end(), c.extra.begin(), c.extra.end());
        ToolRun made = run(command);
        ASSERT_EQ(made.exitStatus, 0) << c.what << "\n" << made.describe();
        EXPECT_THAT(made.standardError, testing::MatchesRegex(c.standardError)) << c.what;
    }
}

TEST_F(BundleMake, RefusesBadInputAndLeavesNothingBehind) {
    fs::create_directories(root / "runtimes/no-jli/bin");
    fs::create_directories(root / "with:colon");
    fs::create_directories(root / "Existing.app/Contents");
    temp.write("Existing.app/Contents/Info.plist", "<plist/>");
    fs::create_directories(root / "NotABundle.app");
    temp.write("input/app.zip", "PK");
    temp.write("runtimes/ok/lib/libjli.so", "a library");
    temp.write("dangling/ok.jar", "a");
    fs::create_symlink(root / "nowhere.jar", root / "dangling/gone.jar");
    writeJar(root / "input/launcher.jar", "Manifest-Version: 1.0\r\nClass-Path: lib.jar\r\n\r\n");
    temp.write("input/icon.png", "\x89PNG");
    temp.write("input/en.lproj/Localizable.strings", "");
    temp.write("resources/help/index.html", "help");
    temp.write("args/open-quote", "--name App\n--option 'never closed\n");
    temp.write("args/nested", "--debug @" + (root / "args/open-quote").string());
    // What --resource cannot copy: a FIFO would block the copy, a device fill the disk.
    ASSERT_EQ(::mkfifo((root / "input/pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/urandom", root / "input/random");
    // Folders at an output that hold something besides a bundle, which --replace
    // would delete with it.
    temp.write("Project.app/Contents/Info.plist", "<plist/>");
    temp.write("Project.app/src/Main.java", "class Main {}");
    temp.write("Notes.app/Contents/Info.plist", "<plist/>");
    temp.write("Notes.app/Contents/notes/todo.txt", "keep me");
    fs::create_symlink("Existing.app", root / "Link.app");
    writeJarWithClasses(root / "jars/a.jar", "Manifest-Version: 1.0\n", {"org.example.Main"});

    using Edit = std::function<void(std::vector<std::string> &)>;
    auto set = [](const std::string &option, const std::string &value) -> Edit {
        return [option, value](std::vector<std::string> &args) {
            auto at = std::find(args.begin(), args.end(), option);
            if (at == args.end())
                args.insert(args.end(), {option, value});
            else
                *(at + 1) = value;
        };
    };
    auto drop = [](const std::string &option) -> Edit {
        return [option](std::vector<std::string> &args) {
            auto at = std::find(args.begin(), args.end(), option);
            args.erase(at, at + 2);
        };
    };
    auto add = [](const std::vector<std::string> &more) -> Edit {
        return [more](std::vector<std::string> &args) {
            args.insert(args.end(), more.begin(), more.end());
        };
    };
    auto replace = [&set](const fs::path &output) -> Edit {
        return [&set, output](std::vector<std::string> &args) {
            set("--output", output.string())(args);
            args.push_back("--replace");
        };
    };
    struct Case {
        const char *what;
        Edit edit;
        std::string message;
    };
    const Case cases[] = {
        {"a name with a slash", set("--name", "my/app"), "holds a \"/\""},
        {"a name with a colon", set("--name", "my:app"), "contains a colon"},
        {"a name that is ..", set("--name", ".."), "cannot name a bundle"},
        {"a name with a control character", set("--name", "my\tapp"), "control character"},
        {"an identifier with an underscore", set("--identifier", "org.my_app"),
         "holds the character '_'"},
        {"an identifier of one component", set("--identifier", "viewer"), "single component"},
        {"an identifier with an empty component", set("--identifier", "org..viewer"),
         "empty component"},
        {"a missing jar", set("--jar", (root / "input/missing.jar").string()),
         "missing.jar does not exist"},
        {"a jar the class path would not take", set("--jar", (root / "input/app.zip").string()),
         "does not end in .jar"},
        {"a runtime without a libjli", add({"--runtime", (root / "runtimes/no-jli").string()}),
         "holds no libjli"},
        {"a colon in the output path", set("--output", (root / "with:colon/App.app").string()),
         "contains a colon"},
        {"an existing output", set("--output", (root / "Existing.app").string()),
         "already exists; give --replace"},
        {"replacing what is not a bundle", replace(root / "NotABundle.app"),
         "is not an application bundle"},
        {"replacing a folder holding a bundle's Contents and more", replace(root / "Project.app"),
         "holds src beside Contents, which no application bundle holds"},
        {"replacing a bundle holding a folder of its user's", replace(root / "Notes.app"),
         "holds Contents/notes, which no application bundle holds"},
        {"replacing through a link", replace(root / "Link.app"), "is a link (to Existing.app)"},
        {"no main class", drop("--main-class"), "--main-class"},
        {"two working directories",
         add({"--working-directory", "$APP_ROOT", "--keep-working-directory"}), "Give one of them"},
        {"a version with an in-bundle runtime",
         add({"--jvm-version", "11", "--runtime", (root / "runtimes/no-jli").string()}),
         "--jvm-version"},
        {"an option the Info.plist cannot hold", add({"--option", "-Dx=\x01"}),
         "control character"},
        {"an unknown option", add({"--main", "X"}), "Unknown option --main"},
        {"an output inside the runtime folder",
         [&](std::vector<std::string> &args) {
             add({"--runtime", (root / "runtimes/ok").string()})(args);
             set("--output", (root / "runtimes/ok/lib/App.app").string())(args);
         },
         "inside the runtime folder"},
        {"an output inside a jar folder",
         [&](std::vector<std::string> &args) {
             set("--jar", (root / "jars").string())(args);
             set("--output", (root / "jars/App.app").string())(args);
         },
         "inside the jar folder"},
        {"an output inside a resource folder",
         [&](std::vector<std::string> &args) {
             add({"--resource", (root / "resources/help").string()})(args);
             set("--output", (root / "resources/help/App.app").string())(args);
         },
         "inside the resource folder"},
        {"a jar folder with a link to nothing", set("--jar", (root / "dangling").string()),
         "gone.jar in the folder " + (root / "dangling").string() + " is a link to " +
             (root / "nowhere.jar").string() + ", which does not exist"},
        {"a JAR launcher with jars its Class-Path does not name",
         add({"--jar-launcher", (root / "input/launcher.jar").string()}),
         "but no Class-Path names app.jar: they would never be loaded"},
        {"an Info.plist key bundle-make writes", add({"--info", "CFBundleVersion=2"}),
         "--info CFBundleVersion: bundle-make writes this key itself, with --app-version"},
        {"an Info.plist key that is not a text", add({"--info", "LSUIElement=true"}),
         "--info LSUIElement: this key's value is not a text"},
        {"an Info.plist key without a value", add({"--info", "NSCameraUsageDescription"}),
         "is not KEY=VALUE"},
        {"an Info.plist key given twice",
         add({"--info", "NSCameraUsageDescription=a", "--info", "NSCameraUsageDescription=b"}),
         "gives the key NSCameraUsageDescription twice"},
        {"an Info.plist key an option writes", add({"--info", "NSHumanReadableCopyright=x"}),
         "bundle-make writes this key itself, with --copyright"},
        {"a file type's unknown attribute", add({"--file-type", "txt;kind=Text"}),
         "--file-type txt;kind=Text: 'kind=Text' is not name=NAME, role=ROLE or icon=FILE.icns."},
        {"a file type's role", add({"--file-type", "txt;role=Owner"}),
         "the role Owner is none of Editor, Viewer, Shell and None"},
        {"a file type's extension with a dot inside", add({"--file-type", "tar.gz"}),
         "the extension tar.gz holds '.'; give the part after the last dot"},
        {"an empty extension", add({"--file-type", "txt,;name=Text"}), "names an empty extension"},
        {"an extension given twice", add({"--file-type", "txt", "--file-type", "log,TXT"}),
         "--file-type log,TXT: the extension TXT is already given by another --file-type."},
        {"a file type's attribute given twice", add({"--file-type", "txt;name=A;name=B"}),
         "gives name twice"},
        {"a file type's icon that is not .icns",
         add({"--file-type", "txt;icon=" + (root / "input/icon.png").string()}),
         "is not an .icns file"},
        {"a category not in Apple's list", add({"--category", "games-puzzle"}),
         "--category games-puzzle is not one of Apple's categories (public.app-category.NAME); "
         "near it: games."},
        {"a misspelt category", add({"--category", "travl"}), "near it: travel."},
        {"a category far from all", add({"--category", "spreadsheets"}),
         "they are business, developer-tools,"},
        {"a minimum macOS that is no version", add({"--minimum-system-version", "Ventura"}),
         "--minimum-system-version Ventura is not a macOS version such as 10.13, 11 or 12.0.1."},
        {"an icon that is not an .icns file", add({"--icon", (root / "input/icon.png").string()}),
         "is not an .icns file"},
        {"a resource where the failure texts go",
         add({"--resource", (root / "input/en.lproj").string()}), "bundle-make writes itself"},
        {"a missing resource", add({"--resource", (root / "input/missing").string()}),
         "missing does not exist"},
        {"a FIFO as a resource", add({"--resource", (root / "input/pipe").string()}),
         "pipe is a named pipe (FIFO), neither a file nor a folder"},
        {"a device as a resource", add({"--resource", "/dev/zero"}),
         "/dev/zero is a character device"},
        {"a link to a device as a resource", add({"--resource", (root / "input/random").string()}),
         "random leads to /dev/urandom, a character device"},
        {"a missing launcher", add({"--launcher", (root / "input/none").string()}), "is not there"},
        {"a launcher that is no executable", add({"--launcher", jar}), "cannot be put in a bundle"},
        {"an output without .app", set("--output", (root / "dist-App").string()),
         "The output " + (root / "dist-App").string() + " does not end in .app, which a Mac " +
             "needs to open a folder as an application. Give " + (root / "dist-App").string() +
             ".app."},
        {"an output that is a folder to make it in", set("--output", (root / "input").string()),
         "To make it in that folder, give " + (root / "input/App.app").string() + "."},
        {"the application's version given the old way", add({"--version", "5.6"}),
         "--version prints bundle-make's own version; give the application's with "
         "--app-version 5.6."},
        {"quiet and verbose", add({"--quiet", "--verbose"}), "give one of them"},
        {"an archive of another kind", add({"--archive", (root / "App.7z").string()}),
         "names neither a .zip nor a .tar.gz (or .tgz) file"},
        {"an archive in a missing folder", add({"--archive", (root / "dist/App.zip").string()}),
         "The folder " + (root / "dist").string() + " for --archive"},
        {"an archive inside the bundle", add({"--archive", (root / "App.app/App.zip").string()}),
         "lies inside the bundle"},
        {"an archive that exists", add({"--archive", (root / "input/app.zip").string()}),
         "already exists; give --replace to replace it."},
        {"an archive given twice",
         add({"--archive", (root / "App.tgz").string(), "--archive", (root / "App.tgz").string()}),
         "is given twice"},
        {"a missing argument file", add({"@" + (root / "args/none").string()}),
         "The argument file " + (root / "args/none").string() +
             " cannot be read: No such file or directory."},
        {"an argument file with a quote left open",
         add({"@" + (root / "args/open-quote").string()}),
         "The argument file " + (root / "args/open-quote").string() +
             ", line 2: the quote ' opened here is not closed."},
        {"an argument file naming another", add({"@" + (root / "args/nested").string()}),
         "an argument file cannot name another"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> command = makeCommand(root / "App.app");
        c.edit(command);
        const std::vector<std::string> before = treeListing(root);
        ToolRun refused = run(command);
        EXPECT_EQ(refused.exitStatus, 2) << c.what << "\n" << refused.describe();
        EXPECT_THAT(refused.standardError, HasSubstr(c.message)) << c.what;
        EXPECT_EQ(treeListing(root), before) << c.what;
        EXPECT_EQ(sortedNames(root / "with:colon"), std::vector<std::string>{}) << c.what;
    }
}

// What the jars need, checked before anything is written: the main class in a jar, and
// what the manifests' Class-Path entries name, through the chain. A jar named that is
// on this machine is refused until it is given or left out; one that is nowhere, or a
// folder, is a warning.
TEST_F(BundleMake, RefusesOrWarnsOfWhatTheJarsNeed) {
    const fs::path system = root / "system"; // as /usr/share/java
    const std::string manifest = "Manifest-Version: 1.0\n";
    auto jarAt = [&](const fs::path &path, const std::string &extra,
                     const std::vector<std::string> &classes = {}) {
        writeJarWithClasses(path, manifest + extra, classes);
        return path.string();
    };
    jarAt(system / "antlr.jar", "", {"org.antlr.Parser"});
    const std::string tool =
        jarAt(system / "tool.jar", "Class-Path: antlr.jar\n", {"org.example.Tool"});
    const std::string chain =
        jarAt(system / "chain-a.jar", "Class-Path: chain-b.jar\n", {"org.example.Chain"});
    jarAt(system / "chain-b.jar", "Class-Path: chain-c.jar\n");
    jarAt(system / "chain-c.jar", "");
    const std::string absolute =
        jarAt(root / "input/abs.jar", "Class-Path: " + (system / "antlr.jar").string() + "\n",
              {"org.example.Abs"});
    const std::string optional =
        jarAt(root / "input/optional.jar", "Class-Path: missing.jar\n", {"org.example.Opt"});
    fs::create_directories(root / "input/classes");
    const std::string folder =
        jarAt(root / "input/folder.jar", "Class-Path: classes/\n", {"org.example.Folder"});
    const std::string noMain = jarAt(root / "input/nomain.jar", "");
    const std::string goneMain =
        jarAt(root / "input/gone-main.jar", "Main-Class: org.example.Gone\n", {"org.example.Main"});
    const std::string dep = jarAt(root / "input/dep.jar", "");
    const std::string launcher =
        jarAt(root / "input/launcher-sys.jar",
              "Main-Class: org.example.Main\nClass-Path: " + (system / "dep.jar").string() +
                  " app.jar dep.jar\n");
    const std::string notZip = temp.write("input/notzip.jar", "not a zip").string();

    struct Case {
        const char *what;
        std::vector<std::string> args;
        int exitStatus;
        std::string message; // empty: no warning either
    };
    const Case cases[] = {
        {"a misspelt main class",
         {"--jar", jar, "--main-class", "org.example.Mian"},
         2,
         "The main class org.example.Mian is in none of the jars (app.jar); the nearest class "
         "there is org.example.Main."},
        {"a main class without its package",
         {"--jar", jar, "--main-class", "Main"},
         2,
         "the nearest class there is org.example.Main"},
        {"a main class named as its file",
         {"--jar", jar, "--main-class", "org/example/Main.class"},
         2,
         "name the class without .class"},
        {"a main class written with slashes",
         {"--jar", jar, "--main-class", "org/example/Main"},
         0,
         ""},
        {"a JAR launcher without Main-Class",
         {"--jar-launcher", noMain},
         2,
         "The JAR launcher nomain.jar names no Main-Class in its manifest"},
        {"a JAR launcher whose Main-Class is in no jar",
         {"--jar-launcher", goneMain},
         2,
         "The main class org.example.Gone is in none of the jars (gone-main.jar); the nearest "
         "class there is org.example.Main."},
        {"a dependency beside the jar, not given",
         {"--jar", tool, "--main-class", "org.example.Tool"},
         2,
         "  tool.jar names antlr.jar, found at " + (system / "antlr.jar").string() +
             "\nAdd --jar " + (system / "antlr.jar").string() +
             "; or, for a jar the application runs without, "
             "--leave-out NAME."},
        {"that dependency given",
         {"--jar", tool, "--jar", (system / "antlr.jar").string(), "--main-class",
          "org.example.Tool"},
         0,
         ""},
        {"that dependency left out on purpose",
         {"--jar", tool, "--leave-out", "antlr.jar", "--main-class", "org.example.Tool"},
         0,
         ""},
        {"a dependency named by its system path",
         {"--jar", absolute, "--main-class", "org.example.Abs"},
         2,
         "  abs.jar names " + (system / "antlr.jar").string() + "\nAdd --jar " +
             (system / "antlr.jar").string()},
        {"the dependencies of a dependency",
         {"--jar", chain, "--main-class", "org.example.Chain"},
         2,
         "Add --jar " + (system / "chain-b.jar").string() +
             "; or, for a jar the application runs without, --leave-out NAME.\nFurther down "
             "the chain, to add if the application uses them:\n  " +
             (system / "chain-b.jar").string() + " names chain-c.jar, found at " +
             (system / "chain-c.jar").string()},
        {"a dependency of a given dependency",
         {"--jar", chain, "--jar", (system / "chain-b.jar").string(), "--main-class",
          "org.example.Chain"},
         0,
         "warning: the jars' manifests name jars that are on this machine but not given, and "
         "would be missing wherever else the bundle runs:\n  chain-b.jar names chain-c.jar, "
         "found at " +
             (system / "chain-c.jar").string() + "\n  if the application uses them, add --jar " +
             (system / "chain-c.jar").string()},
        {"a dependency found nowhere",
         {"--jar", optional, "--main-class", "org.example.Opt"},
         0,
         "warning: the jars' manifests name jars that are neither given nor on this "
         "machine:\n  optional.jar names missing.jar (" +
             (root / "input/missing.jar").string() +
             ")\n  if the application needs them, add them with --jar.\n"},
        {"a folder named as a dependency",
         {"--jar", folder, "--main-class", "org.example.Folder"},
         0,
         "warning: folder.jar names the folder " + (root / "input/classes").string()},
        {"a jar that is no zip file",
         {"--jar", jar, "--jar", notZip, "--main-class", "org.example.Main"},
         2,
         "The jar " + notZip + " is not a zip file"},
        {"a JAR launcher naming a system copy ahead of the bundled one",
         {"--jar", dep, "--jar", jar, "--jar-launcher", launcher},
         0,
         "warning: The manifest of launcher-sys.jar names " + (system / "dep.jar").string() +
             ": on a machine that has it, the JVM loads it ahead of the bundled dep.jar. Give "
             "--main-class instead of --jar-launcher"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> command = {BuildPaths::bundleMake(),
                                            "--name",
                                            "App",
                                            "--identifier",
                                            "org.example.app",
                                            "--output",
                                            (root / "App.app").string()};
        command.insert(command.end(), c.args.begin(), c.args.end());
        const std::vector<std::string> before = treeListing(root);
        ToolRun made = run(command);
        EXPECT_EQ(made.exitStatus, c.exitStatus) << c.what << "\n" << made.describe();
        if (c.message.empty())
            EXPECT_THAT(made.standardError, Not(HasSubstr("warning"))) << c.what;
        else
            EXPECT_THAT(made.standardError, HasSubstr(c.message)) << c.what;
        if (c.exitStatus != 0) {
            EXPECT_EQ(treeListing(root), before) << c.what;
        }
        fs::remove_all(root / "App.app");
    }
}

// A main class that only the runtime's modules hold is there; one that neither the jars
// nor the modules hold is refused, as the runtime's own java launcher finds them.
TEST_F(BundleMake, LooksForTheMainClassInTheModulesOfTheRuntime) {
    auto jdk = BuildPaths::jdkHome();
    if (!jdk)
        GTEST_SKIP() << "no JDK in this build";
    auto command = [&](const std::string &mainClass) {
        std::vector<std::string> args = makeCommand(root / "App.app");
        *(std::find(args.begin(), args.end(), "--main-class") + 1) = mainClass;
        args.insert(args.end(), {"--runtime", *jdk, "--link-runtime"});
        return args;
    };
    ToolRun made = run(command("com.sun.tools.javac.Main"));
    EXPECT_EQ(made.exitStatus, 0) << made.describe();
    ToolRun refused = run(command("org.example.Nowhere"));
    EXPECT_EQ(refused.exitStatus, 2) << refused.describe();
    EXPECT_THAT(refused.standardError, HasSubstr("The main class org.example.Nowhere is in none "
                                                 "of the jars (app.jar) nor in the modules of "
                                                 "the runtime " +
                                                 *jdk));
}

// Debian's jars name their dependencies by system path, and the JVM opens such a copy
// right after the jar that names it. bundle-make puts the bundled copy first, so that
// it wins on a machine that has the system copy too; bundle-inspect names a class path
// that lets the system copy win.
TEST_F(BundleMake, TheBundledCopyWinsOverTheSystemCopyAManifestNames) {
    auto jdk = BuildPaths::jdkHome();
    if (!jdk)
        GTEST_SKIP() << "no JDK in this build";
    const fs::path source = root / "src/Which.java";
    temp.write("src/Which.java",
               "public class Which { public static void main(String[] a) throws Exception {"
               " System.out.println(new String(Which.class.getResourceAsStream(\"/where.txt\")"
               ".readAllBytes())); } }");
    ToolRun compiled = run({(fs::path(*jdk) / "bin/javac").string(), "-d",
                            (root / "classes").string(), source.string()});
    ASSERT_EQ(compiled.exitStatus, 0) << compiled.describe();
    const fs::path systemCopy = root / "system/dep.jar";
    writeJarWithEntries(systemCopy, "Manifest-Version: 1.0\n", {{"where.txt", "system copy"}});
    writeJarWithEntries(root / "input/dep.jar", "Manifest-Version: 1.0\n",
                        {{"where.txt", "bundled copy"}});
    writeJarWithEntries(root / "input/which.jar",
                        "Manifest-Version: 1.0\nClass-Path: " + systemCopy.string() + "\n",
                        {{"Which.class", readFile(root / "classes/Which.class")}});

    const fs::path bundle = root / "Which.app";
    ToolRun made = run({BuildPaths::bundleMake(), "--name", "Which", "--identifier",
                        "org.example.which", "--jar", (root / "input/which.jar").string(), "--jar",
                        (root / "input/dep.jar").string(), "--main-class", "Which", "--runtime",
                        *jdk, "--link-runtime", "--output", bundle.string()});
    ASSERT_EQ(made.exitStatus, 0) << made.describe();
    EXPECT_EQ(infoValue(readInfo(bundle), "JVMClassPath"),
              "[$APP_ROOT/Contents/Java/dep.jar | $APP_ROOT/Contents/Java/which.jar]");
    auto started = [&] {
        return run({(bundle / "Contents/MacOS/Which").string()},
                   isolatedEnvironment(root / "home"));
    };
    auto problems = [&] {
        ToolRun inspected = run({BuildPaths::bundleInspect(), "--json", bundle.string()},
                                isolatedEnvironment(root / "home"));
        std::string all;
        for (const std::string &problem : problemTexts(parseJson(inspected.standardOutput)))
            all += problem + "\n";
        return all;
    };
    EXPECT_EQ(started().standardOutput, "bundled copy\n");
    EXPECT_THAT(problems(), Not(HasSubstr("dep.jar")));

    // The order the jars were given in: the system copy wins, and bundle-inspect says so.
    formats::Dictionary info = readInfo(bundle);
    info.set("JVMClassPath", formats::Array{formats::Value("$APP_ROOT/Contents/Java/which.jar"),
                                            formats::Value("$APP_ROOT/Contents/Java/dep.jar")});
    fs::remove(bundle / "Contents/Info.plist");
    std::ofstream(bundle / "Contents/Info.plist")
        << formats::writePropertyList(info, formats::PlistFormat::Xml);
    EXPECT_EQ(started().standardOutput, "system copy\n");
    EXPECT_THAT(problems(), HasSubstr("names '" + systemCopy.string() +
                                      "' in its Class-Path: on machines that have it (this one "
                                      "does), the JVM loads that copy ahead of the bundled " +
                                      (bundle / "Contents/Java/dep.jar").string()));
}

// The application's native libraries go into Contents/MacOS, the JVM's
// java.library.path, before the training run starts the application; what is no
// library is refused, and a library for another platform is a warning.
TEST_F(BundleMake, PlacesNativeLibrariesWhereTheJvmLoadsThem) {
    if (object_file::thisMachineArchitecture() != "x86_64")
        GTEST_SKIP() << "the library fixtures for this machine are for x86_64";
    const fs::path objectFiles = BL_TOOLS_OBJECT_FILES;
    auto copied = [&](const std::string &fixture, const std::string &as) {
        fs::create_directories((root / as).parent_path());
        fs::copy_file(objectFiles / fixture, root / as);
        return (root / as).string();
    };
    const std::string here = copied("libother-x86_64.so", "native/libother.so");
    const std::string arm = copied("libjli-aarch64.so", "native/arm/libarm.so");
    const std::string mac = copied("libother-x86_64.dylib", "native/mac/libmac.dylib");
    copied("libother-x86_64.so", "native/folder/libone.so");
    copied("libjli-x86_64.so", "native/folder/libtwo.so");
    temp.write("native/folder/README", "not a library");
    temp.write("native/empty/README", "not a library");
    const std::string object = copied("jli-i386.o", "native/libobject.so");
    const std::string versioned = copied("libother-x86_64.so", "native/libother.so.1");
    const std::string text = temp.write("native/libtext.so", "not an object file").string();

    struct Case {
        const char *what;
        std::vector<std::string> libraries;
        int exitStatus;
        std::string message; // empty: no warning
        std::vector<std::string> placed;
    };
    const std::string launcherPlatform = "Linux (x86_64)";
    const Case cases[] = {
        {"a library for this machine", {here}, 0, "", {"libother.so"}},
        {"a folder of libraries",
         {(root / "native/folder").string()},
         0,
         "",
         {"libone.so", "libtwo.so"}},
        {"a library for another processor",
         {arm},
         0,
         "warning: the native library libarm.so is for Linux (aarch64), and the launcher for " +
             launcherPlatform,
         {"libarm.so"}},
        {"a library for macOS",
         {mac},
         0,
         "the JVM cannot load it (UnsatisfiedLinkError)",
         {"libmac.dylib"}},
        {"an object file that is no library",
         {object},
         2,
         "is a macOS (i386) object file, but not a shared library",
         {}},
        {"a file that is no object file", {text}, 2, "is not a library the JVM can load", {}},
        {"a name System.loadLibrary does not look for",
         {versioned},
         2,
         "does not end in .so, .dylib or .jnilib",
         {}},
        {"two libraries of one name",
         {here, (root / "native/folder").string(), here},
         2,
         "would be Contents/MacOS/libother.so, which " + here + " already is",
         {}},
        {"a folder without libraries",
         {(root / "native/empty").string()},
         2,
         "holds no .so, .dylib or .jnilib file",
         {}},
        {"a missing library", {(root / "native/none.so").string()}, 2, "does not exist", {}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> command = makeCommand(root / "App.app");
        for (const std::string &library : c.libraries)
            command.insert(command.end(), {"--native-library", library});
        ToolRun made = run(command);
        EXPECT_EQ(made.exitStatus, c.exitStatus) << c.what << "\n" << made.describe();
        if (c.message.empty())
            EXPECT_THAT(made.standardError, Not(HasSubstr("warning"))) << c.what;
        else
            EXPECT_THAT(made.standardError, HasSubstr(c.message)) << c.what;
        for (const std::string &name : c.placed)
            EXPECT_EQ(readFile(root / "App.app/Contents/MacOS" / name),
                      readFile(c.libraries.size() == 1 && !fs::is_directory(c.libraries[0])
                                   ? fs::path(c.libraries[0])
                                   : root / "native/folder" / name))
                << c.what << ": " << name;
        fs::remove_all(root / "App.app");
    }
}

// The training run already loads the library, from the bundle the packager made.
TEST_F(BundleMake, ATrainingRunLoadsTheNativeLibraries) {
    auto jdk = BuildPaths::jdkHome();
    if (!jdk)
        GTEST_SKIP() << "no JDK in this build";
    if (object_file::thisMachineArchitecture() != "x86_64")
        GTEST_SKIP() << "the library fixture is for x86_64";
    temp.write("src/LoadIt.java",
               "public class LoadIt { public static void main(String[] a) {"
               " System.loadLibrary(\"other\"); System.out.println(\"loaded\"); } }");
    ToolRun compiled = run({(fs::path(*jdk) / "bin/javac").string(), "-d",
                            (root / "classes").string(), (root / "src/LoadIt.java").string()});
    ASSERT_EQ(compiled.exitStatus, 0) << compiled.describe();
    writeJarWithEntries(root / "input/load-it.jar", "Manifest-Version: 1.0\n",
                        {{"LoadIt.class", readFile(root / "classes/LoadIt.class")}});
    fs::copy_file(fs::path(BL_TOOLS_OBJECT_FILES) / "libother-x86_64.so", root / "libother.so");
    const fs::path bundle = root / "LoadIt.app";
    ToolRun made = run({BuildPaths::bundleMake(), "--name", "LoadIt", "--identifier",
                        "org.example.loadit", "--jar", (root / "input/load-it.jar").string(),
                        "--main-class", "LoadIt", "--native-library",
                        (root / "libother.so").string(), "--runtime", *jdk, "--link-runtime",
                        "--aot", "--working-directory", "$APP_ROOT", "--output", bundle.string()});
    ASSERT_EQ(made.exitStatus, 0) << made.describe();
    ToolRun started =
        run({(bundle / "Contents/MacOS/LoadIt").string()}, isolatedEnvironment(root / "home"));
    EXPECT_EQ(started.standardOutput, "loaded\n") << started.describe();
}

// The names of the sections of a 64-bit ELF file in this machine's byte order; empty
// for anything else.
std::vector<std::string> elfSectionNames(const std::string &file) {
    Elf64_Ehdr header{};
    if (file.size() < sizeof header || file.compare(0, SELFMAG, ELFMAG) != 0 ||
        file[EI_CLASS] != ELFCLASS64)
        return {};
    std::memcpy(&header, file.data(), sizeof header);
    auto sectionHeader = [&](std::size_t index, Elf64_Shdr &section) {
        const std::size_t offset = header.e_shoff + index * header.e_shentsize;
        if (header.e_shentsize < sizeof section || offset > file.size() ||
            file.size() - offset < sizeof section)
            return false;
        std::memcpy(&section, file.data() + offset, sizeof section);
        return true;
    };
    Elf64_Shdr names{};
    if (!sectionHeader(header.e_shstrndx, names) || names.sh_offset > file.size() ||
        file.size() - names.sh_offset < names.sh_size)
        return {};
    const std::string_view table(file.data() + names.sh_offset, names.sh_size);
    std::vector<std::string> sections;
    for (std::size_t index = 0; index < header.e_shnum; ++index) {
        Elf64_Shdr section{};
        if (!sectionHeader(index, section) || section.sh_name >= table.size())
            return {};
        const std::string_view rest = table.substr(section.sh_name);
        sections.emplace_back(rest.substr(0, rest.find('\0')));
    }
    return sections;
}

// The launcher that goes into bundles stays small: only what it calls of the static C++
// runtime and of its own libraries is linked in (the linker drops the sections nothing
// uses), and it exports main alone. Stripped, built with GCC 12, it measured 0.70 MB
// optimised and 1.29 MB unoptimised, whose own code is about twice as large. Keeping
// every unused section made it 1.70 MB and 1.92 MB, exporting every symbol 2.12 MB and
// 2.92 MB: each bound lies between the launcher and the smaller of its faults.
constexpr std::size_t kLauncherBytesUnder =
    kOptimizedBuild ? std::size_t{1} << 20 : std::size_t{3} << 19; // 1 MiB, 1.5 MiB

// The launcher for this machine goes in stripped, with libplist beside it; one for
// another machine (macOS, another architecture) is copied byte for byte, alone.
TEST_F(BundleMake, StripsALauncherForThisMachineAndCopiesAnyOtherAsItIs) {
    const fs::path objectFiles = BL_TOOLS_OBJECT_FILES;
    struct Case {
        const char *what;
        std::optional<fs::path> launcher; // absent: the build's own
        Environment environment;
        bool copiedAsItIs;
        bool withLibplist;
        const char *message;
    };
    const Case cases[] = {
        {"the build's launcher", std::nullopt, {}, false, true, ""},
        {"a universal macOS binary",
         objectFiles / "jli-universal.o",
         {},
         true,
         false,
         "Its launcher is for macOS (x86_64, arm64) and was copied as it is."},
        {"a Mach-O file",
         objectFiles / "libjli-x86_64.dylib",
         {},
         true,
         false,
         "Its launcher is for macOS (x86_64)"},
        {"an ELF file of another architecture",
         objectFiles / "libjli-aarch64.so",
         {},
         true,
         false,
         "Its launcher is for Linux (aarch64)"},
        {"the build's launcher without strip",
         std::nullopt,
         {{"PATH", "/nonexistent"}},
         true,
         true,
         "strip (binutils) is not installed"},
    };
    for (const Case &c : cases) {
        const fs::path bundle = root / "App.app";
        fs::remove_all(bundle);
        std::vector<std::string> command = makeCommand(bundle);
        if (c.launcher)
            command.insert(command.end(), {"--launcher", c.launcher->string()});
        ToolRun made = run(command, c.environment);
        ASSERT_EQ(made.exitStatus, 0) << c.what << "\n" << made.describe();
        EXPECT_THAT(made.standardOutput + made.standardError, HasSubstr(c.message)) << c.what;

        const fs::path source = c.launcher.value_or(BuildPaths::launcher());
        const std::string copied = readFile(bundle / "Contents/MacOS/App");
        EXPECT_EQ(copied == readFile(source), c.copiedAsItIs) << c.what;
        if (!c.copiedAsItIs) {
            EXPECT_LT(copied.size(), readFile(source).size()) << c.what << ": stripped";
            // Of its symbols too, not just of the debug information.
            const std::vector<std::string> sections = elfSectionNames(copied);
            EXPECT_THAT(sections, testing::Contains(".text")) << c.what;
            EXPECT_THAT(sections, Not(testing::Contains(".symtab"))) << c.what;
            EXPECT_THAT(sections, Not(testing::Contains(testing::StartsWith(".debug")))) << c.what;
            if (!kSanitizedBuild) {
                EXPECT_LT(copied.size(), kLauncherBytesUnder)
                    << c.what << ": under " << kLauncherBytesUnder << " bytes";
            }
        }
        EXPECT_EQ(fs::exists(bundle / "Contents/MacOS/libplist-2.0.so.3"), c.withLibplist)
            << c.what;
        EXPECT_EQ(fs::status(bundle / "Contents/MacOS/App").permissions() & fs::perms::all,
                  fs::perms(0755))
            << c.what;
    }
}

TEST_F(BundleMake, ReplacesABundleOnlyWithACompleteOne) {
    const fs::path bundle = root / "App.app";
    ASSERT_EQ(run(makeCommand(bundle)).exitStatus, 0);
    temp.write("App.app/Contents/Java/left-over.jar", "old");

    std::vector<std::string> command = makeCommand(bundle);
    command.insert(command.end(), {"--main-class", "org.example.Other", "--replace"});
    // --main-class given twice is refused, and the old bundle stays as it was.
    ToolRun refused = run(command);
    EXPECT_EQ(refused.exitStatus, 2) << refused.describe();
    EXPECT_EQ(infoValue(readInfo(bundle), "JVMMainClassName"), "org.example.Main");

    // A runtime inside the bundle being replaced would be gone with it.
    temp.write("input/runtime/lib/libjli.so", "a library");
    command = makeCommand(bundle);
    command.insert(command.end(), {"--runtime", (root / "input/runtime").string(), "--replace"});
    ASSERT_EQ(run(command).exitStatus, 0);
    for (bool link : {false, true}) {
        command = makeCommand(bundle);
        command.insert(command.end(),
                       {"--runtime", (bundle / "Contents/PlugIns/runtime").string(), "--replace"});
        if (link)
            command.push_back("--link-runtime");
        refused = run(command);
        EXPECT_EQ(refused.exitStatus, 2) << refused.describe();
        EXPECT_THAT(refused.standardError, HasSubstr("lies inside the bundle"));
        EXPECT_TRUE(
            fs::is_regular_file(bundle / "Contents/PlugIns/runtime/Contents/Home/lib/libjli.so"));
    }

    // What signing and other packagers add to a bundle is still a bundle's.
    temp.write("App.app/Contents/_CodeSignature/CodeResources", "<plist/>");
    temp.write("App.app/Contents/PkgInfo", "APPL????");
    command = makeCommand(bundle);
    *(std::find(command.begin(), command.end(), "--main-class") + 1) = "org.example.Other";
    command.push_back("--replace");
    ToolRun replaced = run(command);
    ASSERT_EQ(replaced.exitStatus, 0) << replaced.describe();
    EXPECT_EQ(infoValue(readInfo(bundle), "JVMMainClassName"), "org.example.Other");
    EXPECT_EQ(sortedNames(bundle / "Contents/Java"), std::vector<std::string>{"app.jar"});
    EXPECT_FALSE(fs::exists(bundle / "Contents/PlugIns"));
    // Nothing of the old bundle or of the making is left beside it.
    EXPECT_EQ(sortedNames(root), (std::vector<std::string>{"App.app", "home", "input"}));
}

// A file whose opening by another process waits until this one lets go: a write lease
// makes another process's open wait (the system breaks the lease after its
// lease-break time, 45 s by default) and tells the holder, by SIGIO, that one began.
// A copy of the file is thus held at a known point, however fast the machine.
class HeldFile {
  public:
    explicit HeldFile(const fs::path &path) {
        sigemptyset(&notice_);
        sigaddset(&notice_, SIGIO);
        ::sigprocmask(SIG_BLOCK, &notice_, &savedMask_);
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0 && ::fcntl(fd_, F_SETLEASE, F_WRLCK) == 0)
            return;
        whyNot_ = "a lease on " + path.string() + " cannot be taken: " + std::strerror(errno);
    }
    ~HeldFile() {
        release();
        // A notice that came after the wait is not left pending.
        const timespec none{};
        while (::sigtimedwait(&notice_, nullptr, &none) == SIGIO) {
        }
        ::sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
    }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    const std::optional<std::string> &whyNot() const { return whyNot_; }
    // Whether another process began to open the file within a minute.
    bool waitForOpen() {
        const timespec minute{60, 0};
        return ::sigtimedwait(&notice_, nullptr, &minute) == SIGIO;
    }
    void release() {
        if (fd_ < 0)
            return;
        ::fcntl(fd_, F_SETLEASE, F_UNLCK);
        ::close(fd_);
        fd_ = -1;
    }

  private:
    sigset_t notice_{};
    sigset_t savedMask_{};
    int fd_ = -1;
    std::optional<std::string> whyNot_;
};

// A stop signal while the bundle is written (Ctrl-C, SIGTERM, a closed terminal)
// removes the half-made bundle and leaves the old one as it was. bundle-make is held
// in the middle of its copy by a file it waits to open, and sent the signal there.
TEST_F(BundleMake, AStopSignalRemovesTheHalfMadeBundleAndKeepsTheOldOne) {
    const fs::path bundle = root / "App.app";
    ASSERT_EQ(run(makeCommand(bundle)).exitStatus, 0);
    for (int i = 0; i < 50; ++i)
        temp.write("runtime/lib/part" + std::to_string(i) + ".dat", std::string(4096, 'r'));
    temp.write("runtime/lib/libjli.so", "a library");
    temp.write("resources/help/index.html", "help");
    const std::vector<std::string> before = treeListing(root);
    const std::string oldInfo = readFile(bundle / "Contents/Info.plist");

    const struct {
        int signal;
        const char *held; // relative to the test's folder
        const char *doing;
    } cases[] = {
        {SIGINT, "runtime/lib/part25.dat", "copying the runtime (SIGINT)"},
        {SIGTERM, "resources/help/index.html", "copying the resources (SIGTERM)"},
        {SIGHUP, "runtime/lib/libjli.so", "copying the runtime (SIGHUP)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.doing);
        HeldFile held(root / c.held);
        if (held.whyNot())
            GTEST_SKIP() << *held.whyNot();
        sys::ChildRequest request;
        request.arguments = makeCommand(bundle);
        request.arguments.insert(request.arguments.end(),
                                 {"--runtime", (root / "runtime").string(), "--resource",
                                  (root / "resources/help").string(), "--replace"});
        request.deadline = std::chrono::minutes(2);
        sys::RunningChild making(request);
        ASSERT_TRUE(held.waitForOpen()) << "bundle-make never opened " << c.held;
        ASSERT_EQ(::kill(making.processId(), c.signal), 0);
        held.release();
        const sys::ChildResult stopped = making.wait();
        EXPECT_EQ(stopped.signal, c.signal) << stopped.standardError;
        EXPECT_THAT(stopped.standardError,
                    HasSubstr("bundle-make was stopped while " + std::string(c.doing) +
                              ". The half-made bundle was removed; " + bundle.string() +
                              " is as it was."));
        EXPECT_EQ(treeListing(root), before);
        EXPECT_EQ(readFile(bundle / "Contents/Info.plist"), oldInfo);
    }
}

TEST_F(BundleMake, WritesWhatAMacApplicationShowsOfItselfAndItsResources) {
    temp.write("input/App.icns", std::string("icns\0\0\0\x08", 8));
    // An application's data folder as Debian lays it out: its help a link out of it.
    temp.write("share/app/modes/java.xml", "<mode/>");
    temp.write("share/doc/app/index.html", "<html/>");
    fs::create_symlink("../doc/app", root / "share/app/doc");
    temp.write("input/startup.txt", "hello");
    temp.write("icons/Model.icns", std::string("icns\0\0\0\x08", 8));

    const fs::path bundle = root / "App.app";
    std::vector<std::string> command = makeCommand(bundle);
    const std::string modelIcon = (root / "icons/Model.icns").string();
    command.insert(command.end(), {"--app-version",
                                   "5.6.0",
                                   "--icon",
                                   (root / "input/App.icns").string(),
                                   "--copyright",
                                   "© 2026 Example",
                                   "--minimum-system-version",
                                   "11.0",
                                   "--category",
                                   "graphics-design",
                                   "--file-type",
                                   "mol,.sdf;name=Molecule;role=Viewer;icon=" + modelIcon,
                                   "--file-type",
                                   "pdb;icon=" + modelIcon,
                                   "--file-type",
                                   "spt;role=None",
                                   "--resource",
                                   (root / "share/app/").string(),
                                   "--resource",
                                   (root / "input/startup.txt").string()});
    ToolRun made = run(command);
    ASSERT_EQ(made.exitStatus, 0) << made.describe();
    EXPECT_EQ(made.standardError, "") << made.describe();

    const formats::Dictionary info = readInfo(bundle);
    const std::pair<const char *, const char *> expected[] = {
        {"CFBundleShortVersionString", "5.6.0"},
        {"CFBundleVersion", "5.6.0"},
        {"CFBundleIconFile", "App.icns"},
        {"NSHumanReadableCopyright", "© 2026 Example"},
        {"LSMinimumSystemVersion", "11.0"},
        {"LSApplicationCategoryType", "public.app-category.graphics-design"},
        {"NSHighResolutionCapable", "true"},
        // One icon file serves both types that name it.
        {"CFBundleDocumentTypes",
         "[{CFBundleTypeExtensions -> [mol | sdf] | CFBundleTypeName -> Molecule | "
         "CFBundleTypeRole -> Viewer | CFBundleTypeIconFile -> Model.icns} | "
         "{CFBundleTypeExtensions -> [pdb] | CFBundleTypeName -> PDB document | "
         "CFBundleTypeRole -> Editor | CFBundleTypeIconFile -> Model.icns} | "
         "{CFBundleTypeExtensions -> [spt] | CFBundleTypeName -> SPT document | "
         "CFBundleTypeRole -> None}]"},
    };
    for (const auto &[key, value] : expected)
        EXPECT_EQ(infoValue(info, key), value) << key;

    const fs::path resources = bundle / "Contents/Resources";
    EXPECT_EQ(
        treeListing(resources),
        (std::vector<std::string>{"App.icns", "Model.icns", "app", "app/doc", "app/doc/index.html",
                                  "app/modes", "app/modes/java.xml", "en.lproj",
                                  "en.lproj/Localizable.strings", "startup.txt"}));
    EXPECT_EQ(readFile(resources / "App.icns"), readFile(root / "input/App.icns"));
    EXPECT_EQ(readFile(resources / "app/doc/index.html"), "<html/>");
}

TEST_F(BundleMake, ACopyThatWouldNeverEndFailsAndLeavesNothingBehind) {
    // The runtime links out to a folder whose own link leads back over the runtime.
    temp.write("runtimes/looping/lib/libjli.so", "a library");
    fs::create_directories(root / "runtimes/shared");
    fs::create_symlink("../shared", root / "runtimes/looping/docs");
    fs::create_symlink("..", root / "runtimes/shared/all");
    std::vector<std::string> command = makeCommand(root / "App.app");
    command.insert(command.end(), {"--runtime", (root / "runtimes/looping").string()});
    const std::vector<std::string> before = treeListing(root);
    ToolRun failed = run(command);
    EXPECT_EQ(failed.exitStatus, 1) << failed.describe();
    EXPECT_THAT(failed.standardError, HasSubstr("leads into a folder it lies in"));
    EXPECT_EQ(treeListing(root), before);
}

TEST_F(BundleMake, RefusesAJarItCannotRead) {
    // As root every file can be read: the tool runs as nobody then.
    std::vector<std::string> asUser;
    if (::geteuid() == 0) {
        if (run({"sh", "-c", "command -v setpriv"}).exitStatus != 0)
            GTEST_SKIP() << "running as root without setpriv to run bundle-make as another user";
        asUser = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        for (fs::path folder = root.parent_path(); folder != folder.parent_path();
             folder = folder.parent_path())
            if ((fs::status(folder).permissions() & fs::perms::others_exec) == fs::perms::none)
                GTEST_SKIP() << "another user cannot reach the test folder through " << folder;
        fs::permissions(root, fs::perms::all);
    }
    temp.write("jars/a.jar", "a");
    temp.write("jars/secret.jar", "b");
    fs::permissions(root / "jars", fs::perms(0755));
    fs::permissions(root / "jars/a.jar", fs::perms(0644));
    fs::permissions(root / "jars/secret.jar", fs::perms::none);
    for (const fs::path &given : {root / "jars", root / "jars/secret.jar"}) {
        std::vector<std::string> command = asUser;
        for (const std::string &arg : makeCommand(root / "App.app"))
            command.push_back(arg == jar ? given.string() : arg);
        ToolRun refused = run(command);
        EXPECT_EQ(refused.exitStatus, 2) << refused.describe();
        EXPECT_THAT(
            refused.standardError,
            HasSubstr("The jar " + (root / "jars/secret.jar").string() + " cannot be read"));
        EXPECT_FALSE(fs::exists(root / "App.app"));
    }
}

// The bundle of a real JDK as the build machine has it (Debian's links its
// configuration and certificates from /etc), started where none of the machine's Java
// files are: in a private mount namespace with empty folders over them.
TEST_F(BundleMake, ACopiedJdkNeedsNothingOfTheBuildMachine) {
    auto securityJar = BuildPaths::securityJar();
    auto jdk = BuildPaths::jdkHome();
    if (!securityJar || !jdk)
        GTEST_SKIP() << "no JDK with javac in this build";
    if (::geteuid() != 0)
        GTEST_SKIP() << "hiding the machine's files needs root (a private mount namespace)";
    fs::create_directories(root / "empty");
    if (run({"unshare", "-m", "--propagation", "private", "mount", "--bind",
             (root / "empty").string(), "/usr/share/java"})
            .exitStatus != 0)
        GTEST_SKIP() << "this machine does not allow a private mount namespace (unshare -m)";

    const fs::path input = root / "input";
    fs::copy_file(*securityJar, input / "security-check.jar");
    const fs::path bundle = root / "Secure.app";
    ToolRun made =
        run({BuildPaths::bundleMake(), "--name", "Secure", "--identifier", "org.example.secure",
             "--jar", (input / "security-check.jar").string(), "--main-class", "SecurityCheck",
             "--runtime", *jdk, "--output", bundle.string()});
    ASSERT_EQ(made.exitStatus, 0) << made.describe();
    const fs::path home = bundle / "Contents/PlugIns" / fs::path(*jdk).filename() / "Contents/Home";
    for (const char *development : {"jmods", "include", "man", "lib/src.zip"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(home / development))) << development;

    ToolRun inspected = run({BuildPaths::bundleInspect(), "--json", bundle.string()},
                            isolatedEnvironment(root / "home"));
    EXPECT_THAT(problemTexts(parseJson(inspected.standardOutput)),
                testing::Not(testing::Contains(HasSubstr("leads out of the bundle"))))
        << inspected.describe();

    std::string hide;
    // The JDK first: once /usr/lib/jvm is hidden its folder is not there to hide.
    for (const fs::path &folder :
         {fs::canonical(*jdk), fs::path("/etc/java-17-openjdk"), fs::path("/etc/ssl/certs/java"),
          fs::path("/usr/share/java"), fs::path("/usr/lib/jvm"), input})
        if (fs::is_directory(folder))
            hide +=
                "mount --bind '" + (root / "empty").string() + "' '" + folder.string() + "' && ";
    ToolRun launched = run({"unshare", "-m", "--propagation", "private", "sh", "-c",
                            hide + "exec \"$0\"", (bundle / "Contents/MacOS/Secure").string()},
                           isolatedEnvironment(root / "home"));
    ASSERT_EQ(launched.exitStatus, 0) << launched.describe();
    EXPECT_THAT(launched.standardOutput, testing::ContainsRegex("providers: [1-9]"));
    EXPECT_THAT(launched.standardOutput, testing::ContainsRegex("trusted certificates: [1-9]"));
    EXPECT_THAT(launched.standardOutput, HasSubstr("tls: Default"));
}

// A disk that fills while the bundle is written: the failure says what the system said
// and which file was being written, and nothing is left on the disk. Each run has a
// small tmpfs of its own, mounted in a mount namespace of its own.
TEST_F(BundleMake, AFullDiskNamesTheFileBeingWrittenAndLeavesNothingBehind) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    if (auto whyNot = testing_support::whyNoPrivateMountNamespace())
        GTEST_SKIP() << *whyNot;
    const fs::path disk = temp.mkdir("disk");
    // Runs bundle-make on a tmpfs of `kib` KiB at `disk`; prints what is left on it.
    const std::string script =
        "mount -t tmpfs -o size=\"$2\"k tmpfs \"$1\" || exit 97; d=$1; shift 2; \"$@\"; "
        "s=$?; echo \"left: [$(ls -A \"$d\")]\"; exit $s";
    auto onSmallDisk = [&](std::size_t kib, std::vector<std::string> command) {
        std::vector<std::string> argv = {"unshare", "-m", "sh",          "-c",
                                         script,    "sh", disk.string(), std::to_string(kib)};
        argv.insert(argv.end(), command.begin(), command.end());
        return run(argv);
    };
    const std::size_t page = 4096;
    // What Contents/MacOS takes on a disk (the stripped launcher and what goes beside
    // it), measured on a bundle made where there is room.
    const fs::path measured = temp.path() / "Measured.app";
    ASSERT_EQ(run(makeCommand(measured)).exitStatus, 0);
    std::size_t launcherPages = 0;
    for (const auto &entry : fs::directory_iterator(measured / "Contents/MacOS"))
        launcherPages += (fs::file_size(entry.path()) + page - 1) / page;
    const struct {
        const char *what;
        std::size_t pages; // the disk's size
        std::size_t jarBytes;
        const char *file;
    } cases[] = {
        {"the launcher's copy", 16, 4, "Contents/MacOS/App"},
        {"a jar", launcherPages + 16, std::size_t{1} << 20, "Contents/Java/big.jar"},
        // The jar fills the disk exactly: the Info.plist, written next, does not fit.
        {"the Info.plist", launcherPages + 4, 4 * page, "Contents/Info.plist"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A jar of that size: one class file takes what its zip records do not.
        const fs::path bigJar = root / "input/big.jar";
        writeJarWithClasses(bigJar, "", {"org.example.Main"}, "");
        const std::size_t records = fs::file_size(bigJar);
        writeJarWithClasses(bigJar, "", {"org.example.Main"},
                            std::string(c.jarBytes > records ? c.jarBytes - records : 0, 'j'));
        std::vector<std::string> command = makeCommand(disk / "App.app");
        *(std::find(command.begin(), command.end(), jar)) = bigJar.string();
        ToolRun result = onSmallDisk(c.pages * page / 1024, command);
        if (result.exitStatus == 97)
            GTEST_SKIP() << "a tmpfs cannot be mounted here: " << result.standardError;
        EXPECT_EQ(result.exitStatus, 1) << result.describe();
        EXPECT_THAT(result.standardError, HasSubstr("No space left on device"));
        EXPECT_THAT(result.standardError, HasSubstr(c.file));
        EXPECT_THAT(result.standardOutput, HasSubstr("left: []")) << result.describe();
    }
}

} // namespace
} // namespace tools_test
