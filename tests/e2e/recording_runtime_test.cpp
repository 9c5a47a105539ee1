// The launcher on the recording libjli: the exact command line and the fourteen
// arguments of JLI_Launch, runtime layouts, load failures and their reasons, and a
// second run of main from inside JLI_Launch.
#include "harness.hpp"
#include "support/hidden_java.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <pwd.h>
#include <thread>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using formats::Dictionary;
using formats::Value;
using testing::ElementsAre;
using testing::ElementsAreArray;

const std::string kLaunchTag = "int launch(char *, int, char **)";

std::string userDatabaseHome() {
    const passwd *entry = getpwuid(getuid());
    return entry ? entry->pw_dir : "";
}

// The launch-context entries between the class path and the options: names in the
// launcher's order, each at most once (rows this machine has no folder for are left
// out). Returns how many entries there are from `from` on.
std::size_t checkLaunchContextEntries(const std::vector<std::string> &argv, std::size_t from) {
    const auto &names = launchContextPropertyNames();
    std::size_t count = 0;
    auto name = names.begin();
    for (std::size_t i = from; i < argv.size(); ++i, ++count) {
        auto found = std::find_if(name, names.end(), [&](const std::string &n) {
            return argv[i].rfind("-D" + n + "=", 0) == 0;
        });
        if (found == names.end())
            break;
        name = found + 1;
    }
    return count;
}

TEST(RecordingRuntime, TheCommandLineReachesJLILaunchExactly) {
    Bundle bundle;
    bundle.installRecordingRuntime("jre");
    bundle.writeInfoPlist(plist({
        {"CFBundleName", "Viewer"},
        {"CFBundleIdentifier", "org.example.viewer"},
        {"JVMDebug", "YES"},
        {"JVMRuntime", "jre"},
        {"JVMMainClassName", "com.example.Main"},
        {"JVMClassPath", texts({"$APP_ROOT/Contents/Java/app.jar", "lib/extra.jar"})},
        {"JVMOptions", texts({"-Dapp.root=$APP_ROOT", "-Druntime=$JVM_RUNTIME/lib/ext",
                              "-Dboth=$APP_ROOT|$JVM_RUNTIME"})},
        {"JVMDefaultOptions", plist({{"-Ddefault", "-Ddefault=$APP_ROOT|$JVM_RUNTIME"}})},
        {"JVMArguments", texts({"--root=$APP_ROOT", "$JVM_RUNTIME"})},
    }));
    const std::string argv0 = "/odd path/Viewer \xc3\xa9";
    const std::vector<std::string> programArguments = {
        "plain", "two  spaces", "\xff\xfe\x01raw bytes", "", "$APP_ROOT", "-psn_0_123"};
    RunResult result = bundle.run({
        .arguments = programArguments,
        .argv0 = argv0,
        .environment = {{"APP_PATHS", "$APP_ROOT/lib:$APP_ROOT/bin"},
                        {"BRACED", "${APP_ROOT}"},
                        {"RECORDING_JLI_ENV", "APP_PATHS,BRACED"}},
    });
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    ASSERT_EQ(result.calls.size(), 1u) << result.describe();
    const JliCall &call = result.calls[0];
    const std::string root = bundle.str();
    const std::string runtime = root + "/Contents/PlugIns/jre";

    // The fourteen arguments.
    EXPECT_EQ(call.argc, static_cast<int>(call.argv.size()));
    EXPECT_EQ(call.jargc, 1);
    EXPECT_THAT(call.jargv, ElementsAre(std::nullopt));
    EXPECT_EQ(call.appclassc, 1);
    EXPECT_THAT(call.appclassv, ElementsAre(std::nullopt)) << "outside JNLP mode";
    EXPECT_EQ(call.fullversion, "");
    EXPECT_EQ(call.dotversion, "");
    EXPECT_EQ(call.pname, "java");
    EXPECT_EQ(call.lname, "java");
    EXPECT_EQ(call.javaargs, 0);
    EXPECT_EQ(call.cpwildcard, 0);
    EXPECT_EQ(call.javaw, 0);
    EXPECT_EQ(call.ergo, 0);
    EXPECT_EQ(call.launchCount, 1) << "raised before the call";

    // The vector: command name, library path, class path, the launch-context
    // properties, then options, default options, main class, arguments and the program
    // arguments untouched.
    std::vector<std::string> argv = call.arguments();
    ASSERT_GE(argv.size(), 3u);
    EXPECT_THAT(std::vector<std::string>(argv.begin(), argv.begin() + 3),
                ElementsAre(argv0, "-Djava.library.path=" + root + "/Contents/MacOS",
                            "-Djava.class.path=" + root + "/Contents/Java/app.jar:lib/extra.jar"));
    std::size_t contextCount = checkLaunchContextEntries(argv, 3);
    std::vector<std::string> context(argv.begin() + 3,
                                     argv.begin() + 3 + static_cast<std::ptrdiff_t>(contextCount));
    EXPECT_THAT(context, testing::Contains("-DUserHome=" + userDatabaseHome()));
    EXPECT_THAT(context, testing::Contains("-DSandboxEnabled=false"))
        << "a container (these machines have /.dockerenv) is no application sandbox";
    std::vector<std::string> expectedTail = {
        "-Dapp.root=" + root,
        "-Druntime=" + runtime + "/lib/ext",
        "-Dboth=" + root + "|" + runtime,
        "-Ddefault=" + root + "|$JVM_RUNTIME",
        "com.example.Main",
        "--root=" + root,
        "$JVM_RUNTIME",
    };
    expectedTail.insert(expectedTail.end(), programArguments.begin(), programArguments.end());
    EXPECT_THAT(std::vector<std::string>(
                    argv.begin() + 3 + static_cast<std::ptrdiff_t>(contextCount), argv.end()),
                ElementsAreArray(expectedTail));

    // "$APP_ROOT" is expanded in the environment, exactly.
    EXPECT_EQ(call.environment.at("APP_PATHS"), root + "/lib:" + root + "/bin");
    EXPECT_EQ(call.environment.at("BRACED"), "${APP_ROOT}");

    // The debug dump: each option and default option as substituted, then every entry
    // of the vector in order.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(result.logged(kLaunchTag + " Option: " + expectedTail[i])) << expectedTail[i];
    EXPECT_TRUE(result.logged(kLaunchTag + " DefaultOption: " + expectedTail[3]));
    std::vector<std::string> messages = result.messages();
    auto dump = std::find(messages.begin(), messages.end(),
                          kLaunchTag + " Command line passed to application:");
    ASSERT_NE(dump, messages.end()) << result.describe();
    std::vector<std::string> expectedDump;
    for (std::size_t i = 0; i < argv.size(); ++i)
        expectedDump.push_back(kLaunchTag + " Arg " + std::to_string(i) + ": '" + argv[i] + "'");
    ASSERT_GE(static_cast<std::size_t>(messages.end() - dump), argv.size() + 1);
    EXPECT_THAT(std::vector<std::string>(dump + 1, dump + 1 + static_cast<long>(argv.size())),
                ElementsAreArray(expectedDump));
    EXPECT_TRUE(result.logged("Main Bundle Path: '" + root + "'")) << "written without a tag";
}

TEST(RecordingRuntime, JNLPModeStartsTheRuntimesJNLPLauncherOnACopyOfTheFile) {
    Bundle bundle;
    bundle.installRecordingRuntime("jre");
    const std::string jnlp = "<?xml version=\"1.0\"?>\n<jnlp codebase=\"file:/tmp\"/>\n";
    bundle.writeFile("app.jnlp", jnlp);
    bundle.writeFile("Contents/Java/app.jnlp", "the copy in Contents/Java is not taken");
    bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"},
                                 {"JVMJNLPLauncher", "app.jnlp"},
                                 {"JVMMainClassName", "NotUsed"},
                                 {"JVMArguments", texts({"--first"})}}));
    fs::path temporary = bundle.temp().mkdir("tmp");
    RunResult result =
        bundle.run({.arguments = {"program"}, .environment = {{"TMPDIR", temporary.string()}}});
    ASSERT_EQ(result.calls.size(), 1u) << result.describe();
    const JliCall &call = result.calls[0];
    const std::string home = bundle.str() + "/Contents/PlugIns/jre/Contents/Home";
    EXPECT_THAT(call.appclassv, ElementsAre(home + "/lib/deploy.jar"));
    EXPECT_TRUE(
        result.logged(kLaunchTag + " Will Require a JVM version '8' due to JNLP restrictions"));

    std::vector<std::string> argv = call.arguments();
    EXPECT_EQ(
        std::count_if(argv.begin(), argv.end(),
                      [](const std::string &a) { return a.rfind("-Djava.class.path=", 0) == 0; }),
        0);
    auto main = std::find(argv.begin(), argv.end(), "com.sun.javaws.Main");
    ASSERT_NE(main, argv.end()) << result.describe();
    ASSERT_EQ(argv.end() - main, 4) << "main class, the argument, the copy, the program argument";
    EXPECT_EQ(main[1], "--first");
    EXPECT_EQ(main[3], "program");
    fs::path copy = main[2];
    EXPECT_EQ(copy.parent_path(), temporary);
    EXPECT_THAT(copy.filename().string(),
                testing::MatchesRegex("jnlpFile\\.[A-Za-z0-9]{6}\\.jnlp"));
    EXPECT_EQ(testing_support::readFile(copy), jnlp);
}

TEST(RecordingRuntime, AJNLPFileThatCannotBeCopiedStopsTheLaunch) {
    Bundle bundle;
    bundle.installRecordingRuntime("jre");
    bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"}, {"JVMJNLPLauncher", "missing.jnlp"}}));
    RunResult result = bundle.run({.environment = {{"TMPDIR", bundle.temp().str()}}});
    EXPECT_EQ(result.exitStatus, 1) << result.describe();
    EXPECT_EQ(result.alert(), "File copy error") << result.describe();
    EXPECT_THAT(result.messages(), testing::Contains(testing::StartsWith("Error: ")));
    EXPECT_TRUE(result.calls.empty());
}

TEST(RecordingRuntime, TheExitStatusIsWhatJLILaunchReturns) {
    // The process status keeps the low eight bits: -1 ends as 255.
    for (const auto &[status, expected] : {std::pair{"0", 0}, {"1", 1}, {"42", 42}, {"-1", 255}}) {
        SCOPED_TRACE(status);
        Bundle bundle;
        bundle.installRecordingRuntime("jre");
        bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"}, {"JVMMainClassName", "Main"}}));
        RunResult result = bundle.run({.environment = {{"RECORDING_JLI_STATUS", status}}});
        EXPECT_EQ(result.exitStatus, expected) << result.describe();
        EXPECT_EQ(result.calls.size(), 1u);
        EXPECT_FALSE(result.alert());
    }
}

TEST(RecordingRuntime, EachRuntimeLayoutIsFound) {
    struct Case {
        const char *what;
        std::function<void(Bundle &)> install;
        std::string library; // relative to the runtime's Contents/Home
    } cases[] = {
        {"jre/lib/jli", [](Bundle &b) { b.installRecordingRuntime("jre", JliLayout::JreLibJli); },
         "jre/lib/jli/libjli.dylib"},
        {"lib/jli", [](Bundle &b) { b.installRecordingRuntime("jre", JliLayout::LibJli); },
         "lib/jli/libjli.dylib"},
        {"lib only (Java 12 and later)",
         [](Bundle &b) { b.installRecordingRuntime("jre", JliLayout::Lib); }, "lib/libjli.dylib"},
        {"first candidate a folder",
         [](Bundle &b) {
             fs::create_directories(b.path() /
                                    "Contents/PlugIns/jre/Contents/Home/jre/lib/jli/libjli.dylib");
             b.installRecordingRuntime("jre", JliLayout::LibJli);
         },
         "lib/jli/libjli.dylib"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bundle bundle;
        c.install(bundle);
        bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"}, {"JVMMainClassName", "Main"}}));
        RunResult result = bundle.run();
        EXPECT_EQ(result.exitStatus, 0) << result.describe();
        EXPECT_EQ(result.calls.size(), 1u) << result.describe();
        EXPECT_TRUE(result.logged(kLaunchTag + " Launchpath: " + bundle.str() +
                                  "/Contents/PlugIns/jre/Contents/Home/" + c.library))
            << result.describe();
    }
}

TEST(RecordingRuntime, AnInBundleRuntimeThatCannotBeLoadedFailsWithJRELoadError) {
    const std::string home = "Contents/PlugIns/jre/Contents/Home/";
    struct Case {
        const char *what;
        std::function<void(Bundle &)> install;
        std::optional<std::string> library; // the dylib path logged, relative to the bundle
        // The end of the loader's own reason, logged always; none when nothing was loaded.
        std::optional<std::string> loaderReason;
    } cases[] = {
        {"no candidate", [&](Bundle &b) { fs::create_directories(b.path() / home); }, std::nullopt,
         std::nullopt},
        {"folders only",
         [&](Bundle &b) {
             for (const char *library :
                  {"jre/lib/jli/libjli.dylib", "lib/jli/libjli.dylib", "lib/libjli.dylib"})
                 fs::create_directories(b.path() / home / library);
         },
         std::nullopt, std::nullopt},
        {"a text file",
         [&](Bundle &b) {
             b.writeFile(home + "lib/jli/libjli.dylib",
                         "A text that a packager put where the runtime's library belongs.\n");
         },
         home + "lib/jli/libjli.dylib", "lib/jli/libjli.dylib: invalid ELF header"},
        {"a library without JLI_Launch",
         [&](Bundle &b) {
             fs::create_directories(b.path() / home / "lib/jli");
             fs::create_symlink(BuildPaths::noJliEntry(), b.path() / home / "lib/jli/libjli.dylib");
         },
         home + "lib/jli/libjli.dylib", "undefined symbol: JLI_Launch"},
        {"a library of another architecture",
         [&](Bundle &b) {
             fs::create_directories(b.path() / home / "lib/jli");
             fs::create_symlink(fs::path(__FILE__).parent_path() /
                                    "../tools/object_files/libjli-i386.so",
                                b.path() / home / "lib/jli/libjli.dylib");
         },
         home + "lib/jli/libjli.dylib", "wrong ELF class: ELFCLASS32"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bundle bundle;
        c.install(bundle);
        bundle.writeStrings("en", "\"JRELoadError\" = \"Java could not be loaded.\";\n"
                                  "\"JRExLoadFullError\" = \"Java %d is needed.\";\n");
        // A required version changes nothing for an in-bundle runtime.
        bundle.writeInfoPlist(
            plist({{"JVMRuntime", "jre"}, {"JVMMainClassName", "Main"}, {"JVMVersion", "1.8"}}));
        RunResult result = bundle.run();
        const std::string dylib = c.library ? bundle.str() + "/" + *c.library : "(null)";
        EXPECT_EQ(result.exitStatus, 1) << result.describe();
        EXPECT_EQ(result.alert(), "Java could not be loaded.") << result.describe();
        EXPECT_TRUE(result.calls.empty());
        EXPECT_TRUE(result.logged(kLaunchTag + " Launchpath: " + dylib)) << result.describe();
        EXPECT_TRUE(result.logged(
            kLaunchTag + " Error launching JVM Runtime (jre) Relative Path: '" + bundle.str() +
            "/Contents/PlugIns/jre' (dylib: " + dylib + ")\n  error: Java could not be loaded."))
            << result.describe();
        const auto messages = result.messages();
        const auto loaderLine =
            std::find_if(messages.begin(), messages.end(), [](const std::string &m) {
                return m.rfind(kLaunchTag + " Loader error: ", 0) == 0;
            });
        if (c.loaderReason) {
            ASSERT_NE(loaderLine, messages.end()) << result.describe();
            EXPECT_THAT(*loaderLine, testing::EndsWith(*c.loaderReason));
        } else {
            EXPECT_EQ(loaderLine, messages.end()) << result.describe();
        }
        EXPECT_FALSE(result.logged("NSString *findJavaDylib(NSString *, _Bool, _Bool, _Bool, "
                                   "_Bool) Searching for a JRE."))
            << "no system search for an in-bundle runtime";
    }
}

TEST(RecordingRuntime, NoSystemRuntimeOfTheRequiredVersionShowsTheVersion) {
    // With the machine's Java hidden the search finds nothing: each bundle fails, with
    // the required major version put into the bundle's own text.
    std::string whyNot;
    auto hidden = testing_support::hideSystemJava(whyNot);
    if (!hidden)
        GTEST_SKIP() << whyNot;
    const std::string strings = "\"JRELoadError\" = \"No Java.\";\n"
                                "\"JRExLoadFullError\" = \"Java %d is needed\";\n"
                                "\"JDKxLoadFullError\" = \"A Java %d JDK is needed\";\n";
    const std::string hostile = "\"JRExLoadFullError\" = \"100%% Java %d; not %s, %n or %x\";\n";
    struct Case {
        const char *what;
        Dictionary info;
        std::string strings;
        std::string reason;
    } cases[] = {
        {"1.6 is raised to 7", plist({{"JVMVersion", "1.6"}}), strings, "Java 7 is needed"},
        {"a JDK preferred", plist({{"JVMVersion", "11"}, {"JDKPreferred", true}}), strings,
         "A Java 11 JDK is needed"},
        {"JNLP mode forces 8", plist({{"JVMJNLPLauncher", "app.jnlp"}}), strings,
         "Java 8 is needed"},
        {"no version", plist({{"JVMMainClassName", "Main"}}), strings, "No Java."},
        {"a text with other conversions", plist({{"JVMVersion", "1.8+"}}), hostile,
         "100% Java 8; not %s, %n or %x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bundle bundle;
        bundle.writeStrings("en", c.strings);
        bundle.writeInfoPlist(c.info);
        RunResult result = bundle.run({.wrapper = *hidden});
        EXPECT_EQ(result.exitStatus, 1) << result.describe();
        EXPECT_EQ(result.alert(), c.reason) << result.describe();
        EXPECT_TRUE(result.logged(kLaunchTag + " Launchpath: (null)")) << result.describe();
        EXPECT_TRUE(result.logged(kLaunchTag +
                                  " Error launching JVM Runtime ((null)) Relative Path: '(null)' "
                                  "(dylib: (null))\n  error: " +
                                  c.reason))
            << result.describe();
    }
}

// Runs the launcher in a root folder of its own: the machine's root under an overlay
// that holds /.flatpak-info, as every Flatpak sandbox does, in a private mount
// namespace, so that the machine's own root stays as it is.
std::vector<std::string> flatpakRootWrapper(const fs::path &scratch) {
    return {"unshare",
            "-m",
            "--propagation",
            "private",
            "sh",
            "-c",
            R"(set -e; s=$1; shift
mkdir -p "$s/t" "$s/root"; mount -t tmpfs none "$s/t"; mkdir "$s/t/up" "$s/t/work"
mount -t overlay overlay -o "lowerdir=/,upperdir=$s/t/up,workdir=$s/t/work" "$s/root"
for m in /proc /dev /tmp; do mount --rbind "$m" "$s/root$m"; done
touch "$s/root/.flatpak-info"
exec chroot "$s/root" sh -c 'cd "$1" && shift && exec "$@"' sh "$PWD" "$@")",
            "sh",
            scratch.string()};
}

TEST(RecordingRuntime, InsideAFlatpakOrASnapTheSandboxEntryIsTrue) {
    Bundle bundle;
    bundle.installRecordingRuntime("jre");
    bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"}, {"JVMMainClassName", "Main"}}));

    RunResult snap = bundle.run({.environment = {{"SNAP", "/snap/viewer/12"}}});
    ASSERT_EQ(snap.calls.size(), 1u) << snap.describe();
    EXPECT_THAT(snap.calls[0].arguments(), testing::Contains("-DSandboxEnabled=true"));

    const fs::path scratch = bundle.temp().path() / "flatpak";
    std::vector<std::string> probe = flatpakRootWrapper(scratch);
    probe.insert(probe.end(), {"test", "-e", "/.flatpak-info"});
    if (runProgram(probe, {}, "/").exitStatus != 0)
        GTEST_SKIP() << "/.flatpak-info can be shown to the launcher only in a root folder of "
                        "its own, which needs root and a private mount namespace";
    fs::remove_all(scratch);
    RunResult flatpak = bundle.run({.wrapper = flatpakRootWrapper(scratch)});
    ASSERT_EQ(flatpak.calls.size(), 1u) << flatpak.describe();
    EXPECT_THAT(flatpak.calls[0].arguments(), testing::Contains("-DSandboxEnabled=true"));
}

TEST(RecordingRuntime, ASecondRunOfMainFromInsideJLILaunchKeepsTheFirstArguments) {
    // As the macOS runtime does, the recording libjli runs the executable's main again
    // with the JVM vector: that run must launch again with the program arguments of
    // the first run, not wrap the vector it was handed.
    Bundle bundle;
    bundle.installRecordingRuntime("jre");
    bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"},
                                 {"JVMMainClassName", "Main"},
                                 {"CFBundleName", "Viewer"},
                                 {"JVMDebug", true}}));
    RunResult result = bundle.run(
        {.arguments = {"first", "with space"}, .environment = {{"RECORDING_JLI_REENTER", "1"}}});
    EXPECT_EQ(result.exitStatus, 0) << result.describe();
    ASSERT_EQ(result.calls.size(), 2u) << result.describe();
    EXPECT_EQ(result.calls[0].launchCount, 1);
    EXPECT_EQ(result.calls[1].launchCount, 2);
    std::vector<std::string> first = result.calls[0].arguments();
    ASSERT_GE(first.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(first.end() - 3, first.end()),
                ElementsAre("Main", "first", "with space"));
    EXPECT_EQ(result.calls[1].arguments(), first)
        << "the second launch ends with the first run's program arguments";
    // The second call of launch runs every step again.
    EXPECT_EQ(result.countLogged(kLaunchTag + " \n\n\n\nLoading Application 'Viewer'"), 2u)
        << result.describe();
}

// The privileged relaunch is never tried as root. Run as root, the launcher is made
// another user who still owns the test's files, by a user namespace: the wrapper that
// does so, none for a test run by another user, or nothing when root cannot make one.
std::optional<std::vector<std::string>> wrapperForAnotherUserThanRoot() {
    if (::geteuid() != 0)
        return std::vector<std::string>{};
    std::vector<std::string> wrapper = {"unshare", "--user", "--map-user=1000", "--map-group=1000"};
    std::vector<std::string> probe = wrapper;
    probe.push_back("true");
    if (runProgram(probe, {}, "/").exitStatus != 0)
        return std::nullopt;
    return wrapper;
}

TEST(RecordingRuntime, ASecondRunOnTheRuntimesOwnThreadDoesNotAskForPrivilegesAgain) {
    // The macOS runtime runs main again on a thread of its own. That run comes after a
    // relaunch that failed (no pkexec here, or a refused prompt): it must not ask again.
    const std::optional<std::vector<std::string>> wrapper = wrapperForAnotherUserThanRoot();
    if (!wrapper)
        GTEST_SKIP() << "running as root and no user namespace can be made to run as another user";
    Bundle bundle;
    bundle.installRecordingRuntime("jre");
    bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"},
                                 {"JVMMainClassName", "Main"},
                                 {"JVMRunPrivileged", true},
                                 {"JVMDebug", true}}));
    RunResult result =
        bundle.run({.environment = {{"RECORDING_JLI_REENTER", "thread"}}, .wrapper = *wrapper});
    EXPECT_EQ(result.exitStatus, 0) << result.describe();
    ASSERT_EQ(result.calls.size(), 2u) << result.describe();
    EXPECT_EQ(result.calls[1].launchCount, 2);
    const auto messages = result.messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string &m) {
                                return m.find("script: do shell script") != std::string::npos;
                            }),
              1)
        << result.describe();
}

TEST(RecordingRuntime, AnApplicationRestartingItselfInPlaceLaunchesAnew) {
    // With LD_LIBRARY_PATH set (libjli might execute the process again) the launch
    // leaves its note open; the application then executes /proc/self/exe itself, with
    // the arguments the launcher was started with. That image is no re-execution by
    // libjli: it makes the same launch again, not a JLI_Launch of its own raw argv.
    Bundle bundle;
    bundle.installRecordingRuntime("jre");
    bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"}, {"JVMMainClassName", "Main"}}));
    RunResult result = bundle.run({
        .arguments = {"first", "with space"},
        .environment = {{"LD_LIBRARY_PATH", bundle.temp().str() + "/nothing-here"},
                        {"RECORDING_JLI_RESTART", "1"}},
    });
    EXPECT_EQ(result.exitStatus, 0) << result.describe();
    ASSERT_EQ(result.calls.size(), 2u) << result.describe();
    std::vector<std::string> first = result.calls[0].arguments();
    ASSERT_GE(first.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(first.end() - 3, first.end()),
                ElementsAre("Main", "first", "with space"));
    EXPECT_EQ(result.calls[1].arguments(), first) << "the restarted image launches as the first";
    EXPECT_EQ(result.calls[1].launchCount, 1);
}

TEST(RecordingRuntime, ThePrivilegedCopyReachesTheDisplay) {
    // pkexec starts its program with a minimal environment: the copy it starts must
    // still find the user's display. The stand-in pkexec first on PATH grants at once
    // and runs its program as the real one does, with none of the caller's
    // environment; asked again by the copy (which is no more root than the first run),
    // it refuses, so the copy launches on the recording runtime.
    const std::optional<std::vector<std::string>> wrapper = wrapperForAnotherUserThanRoot();
    if (!wrapper)
        GTEST_SKIP() << "running as root and no user namespace can be made to run as another user";
    Bundle bundle;
    bundle.installRecordingRuntime("jre");
    bundle.writeInfoPlist(
        plist({{"JVMRuntime", "jre"}, {"JVMMainClassName", "Main"}, {"JVMRunPrivileged", true}}));
    const fs::path tools = bundle.temp().mkdir("tools");
    const fs::path asked = tools / "asked", copyRecord = tools / "copy-record.txt";
    const fs::path pkexec = bundle.temp().write(
        "tools/pkexec",
        "#!/bin/sh\n[ -e '" + asked.string() +
            "' ] && exit 126\nprintf '%s\\n' "
            "\"$@\" > '" +
            asked.string() + "'\nexec /usr/bin/env -i PATH='" + tools.string() +
            ":/usr/bin:/bin' RECORDING_JLI_OUT='" + copyRecord.string() +
            "' RECORDING_JLI_ENV=DISPLAY,XAUTHORITY,WAYLAND_DISPLAY,XDG_RUNTIME_DIR "
            "\"$@\"\n");
    fs::permissions(pkexec, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    const char *path = std::getenv("PATH");
    const std::string authority = bundle.temp().str() + "/a b/$(touch PWNED)'.Xauthority";
    RunResult result = bundle.run({
        .environment = {{"PATH", tools.string() + ":" + (path ? path : "/usr/bin:/bin")},
                        {"DISPLAY", ":7"},
                        {"XAUTHORITY", authority},
                        {"XDG_RUNTIME_DIR", "/run/user/1000"}},
        .wrapper = *wrapper,
    });
    EXPECT_EQ(result.exitStatus, 0) << result.describe();
    EXPECT_TRUE(result.calls.empty()) << "the first run starts no JVM of its own";

    // The copy runs in the background; it has launched once its record is complete.
    std::string record;
    for (int i = 0; i < 600 && !record.ends_with("end\n"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        record = fs::exists(copyRecord) ? testing_support::readFile(copyRecord) : "";
    }
    std::vector<JliCall> calls = parseRecording(record);
    ASSERT_EQ(calls.size(), 1u) << "the copy did not launch; pkexec was asked for:\n"
                                << (fs::exists(asked) ? testing_support::readFile(asked) : "")
                                << result.describe();
    EXPECT_EQ(calls[0].environment["DISPLAY"], ":7");
    EXPECT_EQ(calls[0].environment["XAUTHORITY"], authority);
    EXPECT_EQ(calls[0].environment["XDG_RUNTIME_DIR"], "/run/user/1000");
    EXPECT_EQ(calls[0].environment["WAYLAND_DISPLAY"], std::nullopt) << "unset stays unset";
    EXPECT_FALSE(fs::exists(bundle.temp().path() / "PWNED"));
    EXPECT_FALSE(fs::exists(bundle.home() / "PWNED"));
}

} // namespace
} // namespace e2e
