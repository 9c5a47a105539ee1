// bundle-make's lean runtime (--jlink) and start-up cache (--aot), run for real on the
// machine's JDK 17 and, where it is installed, Temurin 25: the bundles they make do
// desktop work that needs service-loaded modules, start with the cache after being
// moved, and start without it when it is stale or gone, their output their own.
#include "build_kind.hpp"
#include "formats/class_data_archive.hpp"
#include "formats/plist_reader.hpp"
#include "jar_writer.hpp"
#include "json_reader.hpp"
#include "support/temp_dir.hpp"
#include "sys/child_process.hpp"
#include "tool_run.hpp"
#include "tools/bundle_make/jar_modules.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

namespace tools_test {
namespace {

const char *const kTemurin25 = "/usr/lib/jvm/temurin-25-jdk-amd64";
const char *const kStorePassword = "secret123";

// What DesktopWork prints when every piece of work succeeded, and nothing else.
const char *const kDesktopWorkOutput = "tls: hello over TLS, TLSv1.3 with an EC key\n"
                                       "date: Donnerstag, 31. Dezember 2026\n"
                                       "charset: true\n"
                                       "zip: kept in a zip\n";

std::optional<std::string> presentPath(const char *path) {
    if (!path || !*path || !fs::exists(path))
        return std::nullopt;
    return std::string(path);
}

std::optional<std::string> desktopWorkJar() {
    return presentPath(BL_TOOLS_DESKTOP_WORK_JAR);
}

struct Jdk {
    const char *label;
    std::function<std::optional<std::string>()> home;
};

void PrintTo(const Jdk &jdk, std::ostream *out) {
    *out << jdk.label;
}

const Jdk kJdks[] = {
    {"jdk17", [] { return BuildPaths::jdkHome(); }},
    {"temurin25",
     [] {
         return fs::exists(fs::path(kTemurin25) / "bin/java")
                    ? std::optional<std::string>(kTemurin25)
                    : std::nullopt;
     }},
};

std::vector<std::string> jvmOptions(const fs::path &bundle) {
    auto root = formats::parsePropertyList(readFile(bundle / "Contents/Info.plist"));
    const formats::Dictionary *info = root ? root->asDictionary() : nullptr;
    const formats::Value *options = info ? info->find("JVMOptions") : nullptr;
    std::vector<std::string> texts;
    if (options && options->asArray())
        for (const formats::Value &entry : *options->asArray())
            texts.push_back(entry.asString() ? *entry.asString() : "?");
    return texts;
}

std::uintmax_t treeSize(const fs::path &folder) {
    std::uintmax_t size = 0;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !entry.is_symlink())
            size += entry.file_size();
    return size;
}

// How many resources of a jimage module file are compressed: each such resource starts
// with the compressed-resource header's magic, 0xCAFEFAFA, in the image's (here little-
// endian) byte order. An image linked without compression holds none.
std::size_t compressedResources(const fs::path &image) {
    const std::string bytes = readFile(image);
    const std::string magic = "\xFA\xFA\xFE\xCA";
    std::size_t count = 0;
    for (std::size_t at = bytes.find(magic); at != std::string::npos;
         at = bytes.find(magic, at + magic.size()))
        ++count;
    return count;
}

class PackagedWithJdk : public testing::TestWithParam<Jdk> {
  protected:
    void SetUp() override {
        jdk = GetParam().home();
        if (!jdk)
            GTEST_SKIP() << GetParam().label << " is not installed here";
        jar = desktopWorkJar();
        if (!jar)
            GTEST_SKIP() << "no desktop-work fixture in this build (no javac or jar)";
        root = fs::canonical(temp.path());
        fs::create_directories(root / "home");
        fs::create_directories(root / "work");
        // An elliptic-curve key pair and its certificate, for both ends of the handshake.
        keystore = root / "keys.p12";
        ToolRun made = run({(fs::path(*jdk) / "bin/keytool").string(), "-genkeypair", "-alias",
                            "self", "-keyalg", "EC", "-groupname", "secp256r1", "-dname",
                            "CN=localhost", "-validity", "30", "-storetype", "PKCS12", "-keystore",
                            keystore.string(), "-storepass", kStorePassword});
        ASSERT_EQ(made.exitStatus, 0) << made.describe();
    }

    std::vector<std::string> makeCommand(const fs::path &output) const {
        return {BuildPaths::bundleMake(),
                "--name",
                "Work",
                "--identifier",
                "org.example.work",
                "--jar",
                *jar,
                "--main-class",
                "DesktopWork",
                "--argument",
                keystore.string(),
                "--argument",
                kStorePassword,
                "--argument",
                (root / "work").string(),
                "--runtime",
                *jdk,
                "--output",
                output.string()};
    }

    ToolRun start(const fs::path &bundle, const Environment &more = {}) const {
        Environment environment = isolatedEnvironment(root / "home");
        environment.insert(environment.end(), more.begin(), more.end());
        return run({(bundle / "Contents/MacOS/Work").string()}, environment);
    }

    testing_support::TempDir temp;
    std::optional<std::string> jdk;
    std::optional<std::string> jar;
    fs::path root;
    fs::path keystore;
};

using LeanRuntime = PackagedWithJdk;

TEST_P(LeanRuntime, HoldsJustTheNeededModulesAndDoesDesktopWork) {
    const fs::path bundle = root / "Work.app";
    std::vector<std::string> command = makeCommand(bundle);
    command.insert(command.end(), {"--jlink", "--verbose"});
    // A jar whose module-info requires java.activation, which no JDK has: on the class
    // path the JVM ignores module-info, and so does the lean runtime's choice.
    const auto needsActivation = presentPath(BL_TOOLS_NEEDS_ACTIVATION_JAR);
    if (needsActivation)
        command.insert(command.end(), {"--jar", *needsActivation});
    ToolRun made = run(command);
    ASSERT_EQ(made.exitStatus, 0) << made.describe();
    // Each long step as it begins, with the JDK tools' commands, and the time taken.
    EXPECT_THAT(
        made.standardError,
        testing::ContainsRegex("bundle-make: finding the modules the jars need \\(jdeps\\)\n"
                               "bundle-make: running: [^\n]*/bin/jdeps [^\n]*\n"));
    EXPECT_THAT(made.standardError,
                testing::ContainsRegex("bundle-make: making the lean runtime of [0-9]+ modules "
                                       "\\(jlink[^\n]*\n"
                                       "bundle-make: running: [^\n]*/bin/jlink --add-modules "));
    EXPECT_THAT(made.standardError, testing::EndsWith(" s\n"));
    EXPECT_THAT(made.standardError, testing::ContainsRegex("\nbundle-make: done in [0-9.]+ s\n$"));

    const fs::path home = bundle / "Contents/PlugIns" / fs::path(*jdk).filename() / "Contents/Home";
    const std::string release = readFile(home / "release");
    EXPECT_THAT(release, HasSubstr("java.base"));
    EXPECT_THAT(release, HasSubstr("jdk.localedata"));
    EXPECT_THAT(release, Not(HasSubstr("java.desktop"))) << "a module no jar needs";
    for (const char *left : {"jmods", "include", "man"})
        EXPECT_FALSE(fs::exists(home / left)) << left;
    // Both default class-data archives: the second serves heaps of 32 GB and more.
    for (const char *archive : {"classes.jsa", "classes_nocoops.jsa"})
        EXPECT_TRUE(fs::is_regular_file(home / "lib/server" / archive)) << archive;
    EXPECT_GT(compressedResources(home / "lib/modules"), 1000U) << "the module image is zipped";
    EXPECT_LT(treeSize(home) * 2, treeSize(*jdk));
    // Nothing in it depends on the build machine: every link stays inside the runtime.
    for (const auto &entry : fs::recursive_directory_iterator(home)) {
        if (!entry.is_symlink())
            continue;
        const fs::path target =
            fs::weakly_canonical(entry.path().parent_path() / fs::read_symlink(entry.path()));
        EXPECT_TRUE(target.string().starts_with(fs::canonical(home).string() + "/"))
            << entry.path() << " -> " << target;
    }

    // With the build machine's JDK out of reach only the lean runtime can serve.
    ToolRun started = start(bundle, {{"JAVA_HOME", std::nullopt}, {"PATH", "/usr/bin:/bin"}});
    ASSERT_EQ(started.exitStatus, 0) << started.describe();
    EXPECT_EQ(started.standardOutput, kDesktopWorkOutput) << started.describe();
}

using StartUpCache = PackagedWithJdk;

// bundle-inspect's problems with a start-up cache, one a line.
std::string inspectedProblems(const fs::path &bundle) {
    ToolRun inspected = run({BuildPaths::bundleInspect(), "--json", bundle.string()});
    std::string problems;
    for (const std::string &problem : problemTexts(parseJson(inspected.standardOutput)))
        if (problem.find("start-up cache") != std::string::npos)
            problems += problem + "\n";
    return problems;
}

// Where the class-load log of one start says a class came from.
std::string classSource(const std::string &log, const std::string &name) {
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
        if (line.find(" " + name + " source: ") != std::string::npos)
            return line.substr(line.find(" source: ") + 9);
    return "(not loaded)";
}

// A lean runtime with the application's own cache: the cache serves from the zipped
// module image, and when it cannot (gone, or a heap of 40 GB that turns compressed
// object pointers off) the JVM still shares classes from a default archive.
TEST_P(LeanRuntime, ServesItsCacheAndFallsBackToTheDefaultArchives) {
    // Java 17's libjimage finds libzip, which inflates the zipped module image, by
    // dlopen of its bare name, relying on its own run path. Under AddressSanitizer the
    // interceptor makes that dlopen the program's, which searches only the system's
    // folders: when a start reaches a zipped resource before libzip is loaded (as the
    // archives here make it do), the JVM calls a null inflater. A launcher without
    // the sanitizers is not affected, and this test runs in every other build.
    if (tools_test::kSanitizedBuild && std::string(GetParam().label) == "jdk17")
        GTEST_SKIP() << "under AddressSanitizer Java 17's libjimage cannot find libzip by "
                        "its run path, so its zipped module image cannot be read";
    const fs::path bundle = root / "Work.app";
    std::vector<std::string> command = makeCommand(bundle);
    command.insert(command.end(), {"--jlink", "--aot", "--working-directory", "$APP_ROOT"});
    ToolRun made = run(command);
    ASSERT_EQ(made.exitStatus, 0) << made.describe();
    const fs::path log = root / "class-load.log";
    auto startLogged = [&](const std::string &options) {
        fs::remove(log);
        return start(bundle,
                     {{"_JAVA_OPTIONS", options + " -Xlog:class+load=info:file=" + log.string()}});
    };
    const fs::path resources = bundle / "Contents/Resources";
    const fs::path cache =
        resources / (fs::exists(resources / "Java.aot") ? "Java.aot" : "Java.jsa");
    struct Case {
        const char *what;
        std::string options;
        bool removeCache;
        bool applicationShared;
    };
    const Case cases[] = {
        {"the cache in use", "", false, true},
        {"a heap of 40 GB", "-Xmx40g", false, false},
        {"no cache", "", true, false},
        {"no cache and a heap of 40 GB", "-Xmx40g", true, false},
    };
    for (const Case &c : cases) {
        if (c.removeCache)
            fs::remove(cache);
        ToolRun started = startLogged(c.options);
        ASSERT_EQ(started.exitStatus, 0) << c.what << "\n" << started.describe();
        EXPECT_EQ(started.standardOutput, kDesktopWorkOutput) << c.what;
        const std::string loaded = readFile(log);
        EXPECT_THAT(classSource(loaded, "java.lang.Object"), HasSubstr("shared objects file"))
            << c.what;
        // Java 17's archive holds the application's classes over the default archive,
        // which it still maps with a large heap; a Java 24+ cache is left out then.
        if (c.applicationShared) {
            EXPECT_THAT(classSource(loaded, "DesktopWork"), HasSubstr("shared objects file"))
                << c.what;
        } else if (c.removeCache) {
            EXPECT_THAT(classSource(loaded, "DesktopWork"), Not(HasSubstr("shared objects file")))
                << c.what;
        }
    }
}

TEST_P(StartUpCache, IsUsedAfterAMoveAndNeverStopsTheApplication) {
    fs::create_directories(root / "made");
    std::vector<std::string> command = makeCommand(root / "made/Work.app");
    // An application that does not end by itself: the training run is ended after a
    // few seconds, and the cache is still written.
    command.insert(command.end(),
                   {"--aot", "--training-argument", "--wait", "--training-seconds", "3"});
    // A Java 17 archive holds the jars' paths relative to the working directory.
    command.insert(command.end(), {"--working-directory", "$APP_ROOT"});
    // A default option users may override, kept by java.util.prefs under the test's
    // home, where the packager's own overrides hold a heap too large for compressed
    // pointers: the training run must not read them, or no ordinary start could use
    // the cache.
    command.insert(command.end(), {"--default-option", "memory=-Xmx512m", "--option",
                                   "-Duser.home=" + (root / "home").string()});
    writeDefaultOptionOverrides(root / "home", "org.example.work", {{"memory", "-Xmx40g"}});
    ToolRun made = run(command);
    ASSERT_EQ(made.exitStatus, 0) << made.describe();
    EXPECT_THAT(made.standardError, Not(HasSubstr("warning")));
    EXPECT_THAT(made.standardError,
                HasSubstr("bundle-make: training run: Work starts from the new bundle to make its "
                          "start-up cache; it is ended after 3 s\n"));
    fs::remove_all(root / "home/.java");

    // Moved as from a disk image to the applications folder.
    fs::create_directories(root / "Applications");
    const fs::path bundle = root / "Applications/Work.app";
    fs::rename(root / "made/Work.app", bundle);
    const fs::path resources = bundle / "Contents/Resources";
    const bool aotCache = fs::exists(resources / "Java.aot");
    const fs::path cache = resources / (aotCache ? "Java.aot" : "Java.jsa");
    ASSERT_TRUE(fs::is_regular_file(cache)) << "no cache in " << resources;
    const std::string use = aotCache
                                ? "-XX:AOTCache=$APP_ROOT/Contents/Resources/Java.aot"
                                : "-XX:SharedArchiveFile=$APP_ROOT/Contents/Resources/Java.jsa";
    EXPECT_THAT(jvmOptions(bundle), testing::Contains(use));

    const fs::path log = root / "class-load.log";
    // _JAVA_OPTIONS comes after the bundle's own options, so nothing there turns it off.
    const Environment logged = {{"_JAVA_OPTIONS", "-Xlog:class+load=info:file=" + log.string()}};
    ToolRun cached = start(bundle, logged);
    ASSERT_EQ(cached.exitStatus, 0) << cached.describe();
    EXPECT_EQ(cached.standardOutput, kDesktopWorkOutput);
    EXPECT_THAT(classSource(readFile(log), "DesktopWork"), HasSubstr("shared objects file"))
        << "the application's class comes from the cache";
    EXPECT_EQ(inspectedProblems(bundle), "");

    // A user's overrides the cache was not made for, a cache made for other jars, a
    // truncated one, a damaged one and none at all: the application starts, what it
    // prints is all that standard output holds, and the JVM has at least its default
    // class-data archive, as it would without --aot.
    const fs::path placedJar = bundle / "Contents/Java" / fs::path(*jar).filename();
    const std::string pristine = readFile(cache);
    const std::string leftOut = "The start-up cache Contents/Resources/" +
                                cache.filename().string() + " (JVMOptions " + use + ") ";
    struct Case {
        const char *what;
        std::function<void()> spoil;
        // A Java 24+ AOT cache made in the staging folder is always used from another
        // place, and the JVM then does not check whether the jars changed.
        bool checkedByAotCache;
        // What bundle-inspect reports of the cache on each JDK, or nothing.
        std::string reportedOf17;
        std::string reportedOfAotCache;
    };
    const Case cases[] = {
        {"the user's -Xmx40g",
         [&] {
             writeDefaultOptionOverrides(root / "home", "org.example.work",
                                         {{"memory", "-Xmx40g"}});
         },
         true, leftOut + "holds objects laid out for the bundle's own options",
         leftOut + "holds objects laid out for the bundle's own options"},
        {"a cache truncated as a failed copy leaves it",
         [&] {
             fs::remove_all(root / "home/.java");
             fs::permissions(cache, fs::perms::owner_write, fs::perm_options::add);
             fs::resize_file(cache, 4096);
         },
         true, leftOut + "is not the file bundle-make made",
         leftOut + "is not the file bundle-make made"},
        {"a jar changed since the training run",
         [&] {
             std::ofstream(cache, std::ios::binary | std::ios::trunc) << pristine;
             const std::string bytes = readFile(placedJar);
             fs::remove(placedJar);
             std::ofstream(placedJar, std::ios::binary) << bytes << "\n";
         },
         // A Java 17 JVM would refuse its static archive, and with it every class.
         false, leftOut + "was made with Contents/Java/desktop-work.jar, whose size changed since",
         "Contents/Java/desktop-work.jar has changed"},
        {"a damaged cache",
         [&] { std::ofstream(cache, std::ios::binary | std::ios::trunc) << "not a cache"; }, true,
         leftOut + "is not the file bundle-make made",
         leftOut + "is not the file bundle-make made"},
        {"no cache", [&] { fs::remove(cache); }, true, leftOut + "is not there",
         leftOut + "is not there"},
    };
    for (const Case &c : cases) {
        c.spoil();
        fs::remove(log);
        ToolRun started = start(bundle, logged);
        EXPECT_EQ(started.exitStatus, 0) << c.what << "\n" << started.describe();
        EXPECT_EQ(started.standardOutput, kDesktopWorkOutput) << c.what << "\n"
                                                              << started.describe();
        const std::string loaded = readFile(log);
        EXPECT_THAT(classSource(loaded, "java.lang.Object"), HasSubstr("shared objects file"))
            << c.what << ": the JVM runs with its default archive at least";
        const std::string reported = inspectedProblems(bundle);
        const std::string &expected = aotCache ? c.reportedOfAotCache : c.reportedOf17;
        if (!expected.empty())
            EXPECT_THAT(reported, HasSubstr(expected)) << c.what;
        else
            EXPECT_EQ(reported, "") << c.what;
        if (!aotCache || c.checkedByAotCache) {
            EXPECT_THAT(classSource(loaded, "DesktopWork"), Not(HasSubstr("shared objects file")))
                << c.what;
        }
    }
}

// A Java 17 static archive, dumped from a class list, serves no class at all to a JVM
// whose heap of 40 GB turns compressed pointers off, nor to one whose jar has another
// modification time than at the dump (a copy that does not keep file times): the
// launch leaves it out for the runtime's default archive, and bundle-inspect says so.
TEST_P(StartUpCache, LeavesOutAStaticArchiveForAHeapOrAJarItWasNotMadeFor) {
    if (std::string(GetParam().label) != "jdk17")
        GTEST_SKIP() << "a Java 24+ bundle names an AOT cache, a static archive already, "
                        "left out for such a heap by the test of the user's -Xmx40g above, "
                        "and its JVM does not compare the jars' times";
    const fs::path bundle = root / "Work.app";
    std::vector<std::string> command = makeCommand(bundle);
    // A default option users may override, kept by java.util.prefs under the test's home.
    command.insert(command.end(),
                   {"--aot", "--working-directory", "$APP_ROOT", "--default-option",
                    "memory=-Xmx512m", "--option", "-Duser.home=" + (root / "home").string()});
    ToolRun made = run(command);
    ASSERT_EQ(made.exitStatus, 0) << made.describe();
    const fs::path cache = bundle / "Contents/Resources/Java.jsa";
    // A static archive over the classes the application loads, dumped by the bundle's
    // runtime with the bundle's heap and class path.
    ASSERT_EQ(formats::classDataArchiveKind(readFile(cache)),
              formats::ClassDataArchiveKind::Static);

    const fs::path placedJar = bundle / "Contents/Java" / fs::path(*jar).filename();
    const fs::file_time_type madeAt = fs::last_write_time(placedJar);
    const std::string leftOut = "The start-up cache Contents/Resources/Java.jsa (JVMOptions "
                                "-XX:SharedArchiveFile=$APP_ROOT/Contents/Resources/Java.jsa) ";
    struct Case {
        const char *what;
        std::function<void()> change;
        const char *reported; // or nothing when the archive is used
    };
    // Each change adds to those before it but where it undoes one.
    const Case cases[] = {
        {"the bundle as it was made", [] {}, nullptr},
        {"the user's -Xmx40g",
         [&] {
             writeDefaultOptionOverrides(root / "home", "org.example.work",
                                         {{"memory", "-Xmx40g"}});
         },
         "holds objects laid out for the bundle's own options, and the options this start "
         "adds to them (-Xmx40g"},
        {"a jar copied without its time",
         [&] {
             fs::remove_all(root / "home/.java");
             fs::last_write_time(placedJar, madeAt - std::chrono::hours(24));
         },
         "was made with Contents/Java/desktop-work.jar, whose modification time changed "
         "since"},
        {"the jar's time put back, as cp -p keeps it",
         [&] { fs::last_write_time(placedJar, madeAt); }, nullptr},
    };
    const fs::path log = root / "class-load.log";
    const Environment logged = {{"_JAVA_OPTIONS", "-Xlog:class+load=info:file=" + log.string()}};
    for (const Case &c : cases) {
        c.change();
        fs::remove(log);
        ToolRun started = start(bundle, logged);
        ASSERT_EQ(started.exitStatus, 0) << c.what << "\n" << started.describe();
        EXPECT_EQ(started.standardOutput, kDesktopWorkOutput) << c.what << "\n"
                                                              << started.describe();
        const std::string loaded = readFile(log);
        EXPECT_THAT(classSource(loaded, "java.lang.Object"), HasSubstr("shared objects file"))
            << c.what;
        const std::string problems = inspectedProblems(bundle);
        if (c.reported) {
            EXPECT_THAT(classSource(loaded, "DesktopWork"), Not(HasSubstr("shared objects file")))
                << c.what;
            EXPECT_THAT(problems, HasSubstr(leftOut + c.reported)) << c.what;
        } else {
            EXPECT_THAT(classSource(loaded, "DesktopWork"), HasSubstr("shared objects file"))
                << c.what;
            EXPECT_EQ(problems, "") << c.what;
        }
    }
}

// --fast-start's options go before the packager's own, the cache is trained with them,
// and a start with them uses it: the launch's check of the cache's object layout agrees
// with what the JVM accepts.
TEST_P(StartUpCache, FastStartTrainsTheCacheWithTheOptionsItStartsWith) {
    fs::create_directories(root / "made");
    std::vector<std::string> command = makeCommand(root / "made/Work.app");
    command.insert(command.end(), {"--aot", "--fast-start", "--working-directory", "$APP_ROOT",
                                   "--option", "-Xss2m"});
    ToolRun made = run(command);
    ASSERT_EQ(made.exitStatus, 0) << made.describe();
    EXPECT_THAT(made.standardError, Not(HasSubstr("warning")));
    fs::create_directories(root / "Applications");
    const fs::path bundle = root / "Applications/Work.app";
    fs::rename(root / "made/Work.app", bundle);

    // Java 17's serial collector cannot take the archived objects, so Java 17 keeps G1.
    const bool serial = std::string(GetParam().label) != "jdk17";
    const std::vector<std::string> options = jvmOptions(bundle);
    std::vector<std::string> fastThenOwn = {"-XX:TieredStopAtLevel=1", "-Xss2m"};
    if (serial)
        fastThenOwn.insert(fastThenOwn.begin() + 1, "-XX:+UseSerialGC");
    EXPECT_NE(std::search(options.begin(), options.end(), fastThenOwn.begin(), fastThenOwn.end()),
              options.end())
        << testing::PrintToString(options);

    const fs::path log = root / "class-load.log";
    const fs::path gcLog = root / "gc.log";
    ToolRun started =
        start(bundle, {{"_JAVA_OPTIONS", "-Xlog:class+load=info:file=" + log.string() +
                                             " -Xlog:gc:file=" + gcLog.string()}});
    ASSERT_EQ(started.exitStatus, 0) << started.describe();
    EXPECT_EQ(started.standardOutput, kDesktopWorkOutput);
    EXPECT_THAT(readFile(gcLog), HasSubstr(serial ? "Using Serial" : "Using G1"));
    EXPECT_THAT(classSource(readFile(log), "DesktopWork"), HasSubstr("shared objects file"))
        << "the application's class comes from the cache";
    EXPECT_EQ(inspectedProblems(bundle), "");
}

// Two training runs, each with a command that loads classes the other does not: after
// a move, a start with either command finds its classes in the cache, and its standard
// output holds what the tool printed alone.
TEST_P(StartUpCache, EachOfSeveralTrainingRunsLeavesItsClassesInTheCache) {
    const std::string tool = BL_TOOLS_TWO_COMMANDS_JAR;
    if (tool.empty() || !fs::exists(tool))
        GTEST_SKIP() << "no two-command fixture in this build (no javac or jar)";
    fs::create_directories(root / "made");
    ToolRun made = run({BuildPaths::bundleMake(),
                        "--name",
                        "Work",
                        "--identifier",
                        "org.example.work",
                        "--jar",
                        tool,
                        "--main-class",
                        "TwoCommands",
                        "--runtime",
                        *jdk,
                        "--working-directory",
                        "$APP_ROOT",
                        "--aot",
                        "--training-argument",
                        "dates",
                        "--next-training-run",
                        "--training-argument",
                        "words",
                        "--output",
                        (root / "made/Work.app").string()});
    ASSERT_EQ(made.exitStatus, 0) << made.describe();
    EXPECT_THAT(made.standardError, Not(HasSubstr("warning")));
    for (const char *line : {"bundle-make: training run 1 of 2: Work starts",
                             "bundle-make: training run 2 of 2: Work starts"})
        EXPECT_THAT(made.standardError, HasSubstr(line));
    fs::create_directories(root / "Applications");
    const fs::path bundle = root / "Applications/Work.app";
    fs::rename(root / "made/Work.app", bundle);
    const fs::path resources = bundle / "Contents/Resources";
    const fs::path cache =
        resources / (fs::exists(resources / "Java.aot") ? "Java.aot" : "Java.jsa");
    // Both kinds are a static archive, dumped once from the runs' merged class lists.
    EXPECT_EQ(formats::classDataArchiveKind(readFile(cache)),
              formats::ClassDataArchiveKind::Static);
    EXPECT_EQ(inspectedProblems(bundle), "");

    const fs::path log = root / "class-load.log";
    const struct {
        const char *command;
        const char *output;
        const char *ownClass;
    } commands[] = {
        {"dates", "dates: 2027-01-01\n", "DateCommand"},
        {"words", "words: {be=2, not=1, or=1, to=2}\n", "WordCommand"},
    };
    for (const auto &c : commands) {
        fs::remove(log);
        Environment environment = isolatedEnvironment(root / "home");
        environment.push_back({"_JAVA_OPTIONS", "-Xlog:class+load=info:file=" + log.string()});
        ToolRun started = run({(bundle / "Contents/MacOS/Work").string(), c.command}, environment);
        ASSERT_EQ(started.exitStatus, 0) << c.command << "\n" << started.describe();
        EXPECT_EQ(started.standardOutput, c.output) << c.command;
        const std::string loaded = readFile(log);
        for (const char *name : {"TwoCommands", c.ownClass})
            EXPECT_THAT(classSource(loaded, name), HasSubstr("shared objects file"))
                << c.command << ": " << name;
    }
}

TEST_P(StartUpCache, ATrainingRunThatFailsLeavesNothingBehind) {
    std::vector<std::string> command = makeCommand(root / "Work.app");
    // Without its arguments DesktopWork ends with an exception.
    for (auto at = std::find(command.begin(), command.end(), "--argument"); at != command.end();
         at = std::find(command.begin(), command.end(), "--argument"))
        command.erase(at, at + 2);
    command.insert(command.end(), {"--aot", "--working-directory", "$APP_ROOT"});
    ToolRun made = run(command);
    EXPECT_EQ(made.exitStatus, 1) << made.describe();
    EXPECT_THAT(made.standardError, HasSubstr("training run"));
    EXPECT_THAT(made.standardError, HasSubstr("ArrayIndexOutOfBoundsException"));
    EXPECT_EQ(sortedNames(root), (std::vector<std::string>{"home", "keys.p12", "work"}));
}

// The training run's relative arguments are taken from the folder the packager names,
// wherever bundle-make itself runs; a Java 17-23 archive is made in the bundle instead.
TEST_P(StartUpCache, TrainsInTheFolderThePackagerNames) {
    std::vector<std::string> command = makeCommand(root / "Work.app");
    for (auto at = std::find(command.begin(), command.end(), "--argument"); at != command.end();
         at = std::find(command.begin(), command.end(), "--argument"))
        command.erase(at, at + 2);
    command.insert(command.end(),
                   {"--aot", "--keep-working-directory", "--training-directory", root.string(),
                    "--training-argument", keystore.filename().string(), "--training-argument",
                    kStorePassword, "--training-argument", "work"});
    ToolRun made = run(command, {}, (root / "home").string());
    if (readFile(fs::path(*jdk) / "release").find("JAVA_VERSION=\"17") != std::string::npos) {
        EXPECT_EQ(made.exitStatus, 2) << made.describe();
        EXPECT_THAT(made.standardError, HasSubstr("--training-directory needs a runtime of Java"));
        return;
    }
    ASSERT_EQ(made.exitStatus, 0) << made.describe();
    EXPECT_TRUE(fs::is_regular_file(root / "Work.app/Contents/Resources/Java.aot"));
    EXPECT_TRUE(fs::is_regular_file(root / "work/work.zip")) << "the run's own work folder";
}

TEST_P(StartUpCache, StoppingBundleMakeDuringTheTrainingRunLeavesNothingBehind) {
    std::vector<std::string> command = makeCommand(root / "Work.app");
    command.insert(command.end(),
                   {"--aot", "--working-directory", "$APP_ROOT", "--training-argument", "--wait"});
    // SIGTERM to bundle-make alone, once the training run has surely started (the
    // staging folder holds the bundle's Info.plist) and a moment after.
    std::optional<std::chrono::steady_clock::time_point> trainingSeen;
    sys::ChildRequest request;
    request.arguments = command;
    request.deadline = std::chrono::minutes(2);
    request.graceAfterStop = std::chrono::minutes(1);
    request.stopWhen = [&] {
        const auto now = std::chrono::steady_clock::now();
        std::error_code error;
        for (auto entry = fs::directory_iterator(root, error);
             !trainingSeen && !error && entry != fs::directory_iterator(); entry.increment(error))
            if (fs::exists(entry->path() / "Contents/Info.plist", error))
                trainingSeen = now;
        return trainingSeen && now - *trainingSeen >= std::chrono::seconds(2);
    };
    sys::ChildResult stopped = sys::runChild(request);
    EXPECT_TRUE(stopped.stopped) << "the training run never started:\n" << stopped.standardError;
    EXPECT_FALSE(stopped.deadlinePassed);
    EXPECT_EQ(stopped.signal, SIGTERM) << stopped.standardError;
    EXPECT_THAT(stopped.standardError,
                HasSubstr("bundle-make was stopped while training the start-up cache (SIGTERM)"));
    EXPECT_THAT(stopped.standardError, HasSubstr("give --training-seconds"));
    EXPECT_EQ(sortedNames(root), (std::vector<std::string>{"home", "keys.p12", "work"}));
}

INSTANTIATE_TEST_SUITE_P(Jdks, LeanRuntime, testing::ValuesIn(kJdks),
                         [](const auto &each) { return std::string(each.param.label); });
INSTANTIATE_TEST_SUITE_P(Jdks, StartUpCache, testing::ValuesIn(kJdks),
                         [](const auto &each) { return std::string(each.param.label); });

// Refusals of --jlink and --aot, each with exit status 2 and nothing written. Most use
// made-up runtimes: a folder with a libjli and a bin/java that is, or is not, a
// program of this machine.
class LeanAndCachedRefusals : public testing::Test {
  protected:
    void SetUp() override {
        root = fs::canonical(temp.path());
        jar = (root / "input/app.jar").string();
        writeJarWithClasses(jar, "Manifest-Version: 1.0\nMain-Class: org.example.Main\n",
                            {"org.example.Main"});
        const std::string thisMachine = readFile("/proc/self/exe");
        // The start of a 64-bit Mach-O program, as a macOS runtime holds.
        const std::string macProgram =
            std::string("\xcf\xfa\xed\xfe\x07\x00\x00\x01", 8) + std::string(64, '\0');
        makeRuntime("runtimes/here-17", thisMachine, "17.0.9", false);
        makeRuntime("runtimes/here-21-with-tools", thisMachine, "21.0.1", true);
        makeRuntime("runtimes/macos-21", macProgram, "21.0.1", true);
        makeRuntime("runtimes/no-version", thisMachine, "", true);
        // Release files that would block the reader or fill its memory.
        makeRuntime("runtimes/fifo-release", thisMachine, "", true);
        EXPECT_EQ(::mkfifo((root / "runtimes/fifo-release/release").c_str(), 0600), 0);
        makeRuntime("runtimes/zero-release", thisMachine, "", true);
        fs::create_symlink("/dev/zero", root / "runtimes/zero-release/release");
        // A gigabyte of nothing (sparse) before the version line: not read so far.
        makeRuntime("runtimes/huge-release", thisMachine, "", true);
        const fs::path huge = temp.write("runtimes/huge-release/release", "");
        fs::resize_file(huge, std::uintmax_t{1} << 30);
        std::ofstream(huge, std::ios::app) << "JAVA_VERSION=\"21.0.1\"\n";
        temp.write("launchers/macos-launcher", macProgram);
        temp.write("input/app.jnlp", "<jnlp/>");
    }

    void makeRuntime(const std::string &relative, const std::string &java,
                     const std::string &version, bool withTools) const {
        temp.write(relative + "/lib/libjli.so", "not loaded by bundle-make");
        for (const char *tool : {"java", "jdeps", "jlink"}) {
            if (!withTools && std::string(tool) != "java")
                continue;
            const fs::path program = temp.write(relative + "/bin/" + tool, java);
            fs::permissions(program, fs::perms(0755));
        }
        if (!version.empty())
            temp.write(relative + "/release", "JAVA_VERSION=\"" + version + "\"\n");
    }

    std::vector<std::string> command(const std::vector<std::string> &more) const {
        std::vector<std::string> args = {
            BuildPaths::bundleMake(),   "--name", "App", "--identifier",
            "org.example.app",          "--jar",  jar,   "--output",
            (root / "App.app").string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    void expectRefused(const std::string &what, const std::vector<std::string> &args,
                       const std::string &message) {
        const std::vector<std::string> before = sortedNames(root);
        ToolRun refused = run(args);
        EXPECT_EQ(refused.exitStatus, 2) << what << "\n" << refused.describe();
        EXPECT_THAT(refused.standardError, HasSubstr(message)) << what;
        EXPECT_EQ(sortedNames(root), before) << what;
    }

    std::string runtime(const std::string &name) const {
        return (root / "runtimes" / name).string();
    }

    testing_support::TempDir temp;
    fs::path root;
    std::string jar;
};

TEST_F(LeanAndCachedRefusals, RefuseWhatCannotBeMadeHere) {
    const std::vector<std::string> main = {"--main-class", "org.example.Main"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), main.begin(), main.end());
        return command(more);
    };
    struct Case {
        const char *what;
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {"--jlink without a runtime", with({"--jlink"}), "--jlink needs the JDK"},
        {"--aot without a runtime", with({"--aot"}), "--aot needs the JDK"},
        {"--jlink with --link-runtime",
         with({"--jlink", "--link-runtime", "--runtime", runtime("here-21-with-tools")}),
         "Give one of them"},
        {"--add-modules without --jlink", with({"--add-modules", "java.sql"}), "--jlink"},
        {"training options without --aot", with({"--training-seconds", "5"}), "of --aot"},
        {"another training run without --aot", with({"--next-training-run"}), "of --aot"},
        {"a training folder without --aot", with({"--training-directory", root.string()}),
         "of --aot"},
        {"a training folder that is not there",
         with({"--aot", "--training-directory", (root / "nowhere").string(), "--runtime",
               runtime("here-21-with-tools")}),
         "--training-directory " + (root / "nowhere").string() + " is not a folder"},
        {"a training folder with a Java 17 archive",
         with({"--aot", "--training-directory", root.string(), "--runtime", runtime("here-17")}),
         "--training-directory needs a runtime of Java 24"},
        {"training seconds that are no number",
         with({"--aot", "--training-seconds", "5s", "--runtime", runtime("here-17")}),
         "--training-seconds 5s is not a whole number"},
        {"no training seconds",
         with({"--aot", "--training-seconds", "0", "--runtime", runtime("here-17")}),
         "--training-seconds 0 is not"},
        {"--jlink from a runtime for macOS", with({"--jlink", "--runtime", runtime("macos-21")}),
         "not a program for this machine"},
        {"--aot with a runtime for macOS", with({"--aot", "--runtime", runtime("macos-21")}),
         "not a program for this machine"},
        {"--aot with a launcher for macOS",
         with({"--aot", "--runtime", runtime("here-21-with-tools"), "--launcher",
               (root / "launchers/macos-launcher").string()}),
         "the launcher " + (root / "launchers/macos-launcher").string()},
        {"--jlink from a runtime without jdeps and jlink",
         with({"--jlink", "--runtime", runtime("here-17")}), "is not there: give a JDK"},
        {"--jlink from a Java 21 JDK without jmods",
         with({"--jlink", "--runtime", runtime("here-21-with-tools")}), "jmods/ folder"},
        {"a runtime whose version cannot be told",
         with({"--aot", "--runtime", runtime("no-version")}), "names none (JAVA_VERSION)"},
        {"a runtime whose release file is a FIFO",
         with({"--aot", "--runtime", runtime("fifo-release")}),
         "fifo-release/release cannot be read: Not a regular file"},
        {"a runtime whose release file leads to /dev/zero",
         with({"--jlink", "--runtime", runtime("zero-release")}),
         "zero-release/release cannot be read: Not a regular file"},
        {"a runtime whose release file names its version past a gigabyte",
         with({"--aot", "--runtime", runtime("huge-release")}), "names none (JAVA_VERSION)"},
        {"a Java 17 archive for a start outside the bundle",
         with({"--aot", "--working-directory", "/tmp", "--runtime", runtime("here-17")}),
         "--aot on Java 17 needs --working-directory '$APP_ROOT'"},
        {"a Java 17 archive for a start in the folder it is started from",
         with({"--aot", "--keep-working-directory", "--runtime", runtime("here-17")}),
         "--aot on Java 17 needs --working-directory '$APP_ROOT'"},
        {"a JAR launcher with a Java 17 archive",
         command({"--jar-launcher", jar, "--aot", "--runtime", runtime("here-17")}),
         "--aot with --jar-launcher needs a runtime of Java 24"},
        {"a JNLP application",
         command({"--jnlp", (root / "input/app.jnlp").string(), "--aot", "--runtime",
                  runtime("here-21-with-tools")}),
         "JNLP"},
    };
    for (const Case &c : cases)
        expectRefused(c.what, c.args, c.message);
}

TEST_F(LeanAndCachedRefusals, ATrainingRunThatCannotStartTheJvmFailsTheMake) {
    // The made-up runtime's libjli is no library: the launcher cannot start the JVM.
    ToolRun made = run(command({"--main-class", "org.example.Main", "--aot", "--runtime",
                                runtime("here-17"), "--working-directory", "$APP_ROOT"}));
    EXPECT_EQ(made.exitStatus, 1) << made.describe();
    EXPECT_THAT(made.standardError, HasSubstr("the training run of the bundle ended with status"));
    EXPECT_EQ(sortedNames(root), (std::vector<std::string>{"input", "launchers", "runtimes"}));
}

TEST_F(LeanAndCachedRefusals, RefuseAnAddedModuleTheJdkLacks) {
    auto jdk = BuildPaths::jdkHome();
    auto realJar = desktopWorkJar();
    if (!jdk || !realJar)
        GTEST_SKIP() << "no JDK with javac and jar in this build";
    jar = *realJar;
    expectRefused("an added module the JDK lacks",
                  command({"--main-class", "DesktopWork", "--jlink", "--add-modules",
                           "java.sql,no.such.module", "--runtime", *jdk}),
                  "--add-modules no.such.module");
}

// Classes a jar refers to that no jar provides are a warning that names each jar
// referring to them with the packages they would be in; --verbose lists each reference.
TEST_F(LeanAndCachedRefusals, NamesTheJarsThatReferToMissingClasses) {
    auto jdk = BuildPaths::jdkHome();
    if (!jdk)
        GTEST_SKIP() << "no JDK with javac in this build";
    temp.write("src/dep/Dep.java", "package dep; public class Dep { public static void hi() {} }");
    temp.write("src/dep/More.java",
               "package dep; public class More { public static void hi() {} }");
    temp.write("src/other/Thing.java",
               "package other; public class Thing { public static void hi() {} }");
    temp.write("src/App.java", "public class App { public static void main(String[] a) {"
                               " dep.Dep.hi(); dep.More.hi(); other.Thing.hi(); } }");
    temp.write("src/Lib.java", "public class Lib { static void f() { dep.Dep.hi(); } }");
    std::vector<std::string> javac = {(fs::path(*jdk) / "bin/javac").string(), "-d",
                                      (root / "classes").string()};
    for (const char *file : {"dep/Dep", "dep/More", "other/Thing", "App", "Lib"})
        javac.push_back((root / "src" / (std::string(file) + ".java")).string());
    ToolRun compiled = run(javac);
    ASSERT_EQ(compiled.exitStatus, 0) << compiled.describe();
    writeJarWithEntries(root / "input/app.jar", "Manifest-Version: 1.0\n",
                        {{"App.class", readFile(root / "classes/App.class")}});
    writeJarWithEntries(root / "input/lib.jar", "Manifest-Version: 1.0\n",
                        {{"Lib.class", readFile(root / "classes/Lib.class")}});
    // A module the JDK lacks ends the make right after jdeps, before jlink runs.
    std::vector<std::string> args =
        command({"--jar", (root / "input/lib.jar").string(), "--main-class", "App", "--jlink",
                 "--add-modules", "no.such.module", "--runtime", *jdk});
    ToolRun made = run(args);
    EXPECT_EQ(made.exitStatus, 2) << made.describe();
    EXPECT_THAT(made.standardError,
                HasSubstr("warning: 4 references to classes that no jar provides are passed "
                          "over, as the JVM passes them over until they are used; if the "
                          "application uses them, add the jars that provide them:\n"
                          "  app.jar: 3 references, to dep (2 classes), other (1 class)\n"
                          "  lib.jar: 1 reference, to dep (1 class)\n"
                          "  (--verbose lists every reference)\n"));
    args.push_back("--verbose");
    ToolRun verbose = run(args);
    EXPECT_THAT(verbose.standardError, HasSubstr("\n    app.jar: App -> dep.More\n"));
    EXPECT_THAT(verbose.standardError, HasSubstr("\n    lib.jar: Lib -> dep.Dep\n"));
    EXPECT_THAT(verbose.standardError, Not(HasSubstr("--verbose lists")));
}

// What jdeps is given for a modular jar: a copy whose module descriptor the JDK's own
// tools no longer see, which is otherwise the same zip file.
TEST(ClassPathView, HidesTheModuleDescriptorAndKeepsTheRestReadable) {
    auto jdk = BuildPaths::jdkHome();
    auto needsActivation = presentPath(BL_TOOLS_NEEDS_ACTIVATION_JAR);
    auto plainJar = desktopWorkJar();
    if (!jdk || !needsActivation || !plainJar)
        GTEST_SKIP() << "no JDK with javac and jar in this build";
    testing_support::TempDir temp;
    const std::string before = readFile(*needsActivation);
    const auto view = bundle_make::classPathView(*needsActivation, temp.path());
    ASSERT_TRUE(view);
    EXPECT_EQ(*view, temp.path() / "needs-activation.jar");
    EXPECT_EQ(readFile(*needsActivation), before) << "the jar itself is left as it is";
    const std::vector<std::string> names = bundle_make::zipEntryNames(*view);
    EXPECT_THAT(names, testing::Contains("module-info.clas_"));
    EXPECT_THAT(names, testing::Contains("needs/activation/Marker.class"));
    EXPECT_THAT(names, Not(testing::Contains("module-info.class")));
    const std::string jarTool = (fs::path(*jdk) / "bin/jar").string();
    ToolRun described = run({jarTool, "--describe-module", "--file", view->string()});
    EXPECT_THAT(described.standardOutput, HasSubstr("No module descriptor found"))
        << described.describe();
    // The JDK's jar tool reads every entry back, checking each one's CRC.
    ToolRun extracted = run({jarTool, "xf", view->string()}, {}, temp.path().string());
    EXPECT_EQ(extracted.exitStatus, 0) << extracted.describe();
    EXPECT_TRUE(fs::is_regular_file(temp.path() / "needs/activation/Marker.class"));

    EXPECT_FALSE(bundle_make::classPathView(*plainJar, temp.path())) << "no module, no copy";
}

} // namespace
} // namespace tools_test
