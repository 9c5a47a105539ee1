// The user's default-option overrides come from the store the application's own JVM
// writes with java.util.prefs: a real Java program stores them, under the conditions
// the bundle's JVM runs in, and the bundle launched on the real JDK receives them.
#include "harness.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using formats::Dictionary;

std::string replaceAppRoot(std::string text, const std::string &bundle) {
    for (std::size_t at = text.find("$APP_ROOT"); at != std::string::npos;
         at = text.find("$APP_ROOT", at + bundle.size()))
        text.replace(at, 9, bundle);
    return text;
}

std::string replaceJvmRuntime(std::string text, const std::string &runtime) {
    for (std::size_t at = text.find("$JVM_RUNTIME"); at != std::string::npos;
         at = text.find("$JVM_RUNTIME", at + runtime.size()))
        text.replace(at, 12, runtime);
    return text;
}

// Whether `path` is `folder` or lies inside it, by their real paths.
bool liesInside(const fs::path &path, const fs::path &folder) {
    std::error_code error;
    const fs::path real = fs::weakly_canonical(path, error);
    const fs::path realFolder = fs::weakly_canonical(folder, error);
    const fs::path relative = real.lexically_relative(realFolder);
    return !relative.empty() && *relative.begin() != "..";
}

TEST(UserDefaultsStore, IsTheOneTheApplicationsJvmWrites) {
    if (!BuildPaths::jdkHome() || !BuildPaths::javaClasses())
        GTEST_SKIP() << "no JDK with javac was found when the tests were built";
    const passwd *user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr) << "the test runs as a user the user database knows";
    const std::string databaseHome = user->pw_dir;
    const std::string java = *BuildPaths::jdkHome() + "/bin/java";

    struct Case {
        const char *what;
        std::vector<std::string> options;            // the bundle's JVMOptions
        std::optional<std::string> workingDirectory; // the bundle's WorkingDirectory
        // The user database's home is a fresh folder in a private mount namespace, so
        // that the real one is not touched.
        bool ownDatabaseHome = false;
        // A default option the bundle adds beside its "heap" entry.
        std::optional<std::string> defaultOption = std::nullopt;
        // JAVA_TOOL_OPTIONS, _JAVA_OPTIONS, as the launcher and the writer get them.
        std::vector<std::pair<std::string, std::string>> variables = {};
    } cases[] = {
        {"the user database's home, HOME pointing elsewhere", {}, std::nullopt, true},
        {"java.util.prefs.userRoot set by the bundle",
         {"-Djava.util.prefs.userRoot=$APP_ROOT/Contents/Resources/store"},
         std::nullopt},
        {"user.home set by the bundle", {"-Duser.home=$APP_ROOT/../other-home"}, std::nullopt},
        {"a relative userRoot, from the working directory",
         {"-Duser.home=/nonexistent", "-Djava.util.prefs.userRoot=store"},
         "$APP_ROOT/Contents"},
        {"the last setting wins",
         {"-Djava.util.prefs.userRoot=/nonexistent", "-Djava.util.prefs.userRoot=$APP_ROOT/s"},
         std::nullopt},
        {"$JVM_RUNTIME in an option",
         {"-Djava.util.prefs.userRoot=$JVM_RUNTIME/../store"},
         std::nullopt},
        {"user.home set by a default option",
         {},
         std::nullopt,
         false,
         "-Duser.home=$APP_ROOT/../default-home"},
        {"user.home in JAVA_TOOL_OPTIONS, quoted",
         {},
         std::nullopt,
         false,
         std::nullopt,
         {{"JAVA_TOOL_OPTIONS", "-Xss2m '-Duser.home=$APP_ROOT/../tool home'"}}},
        {"the bundle's options over JAVA_TOOL_OPTIONS",
         {"-Duser.home=$APP_ROOT/../option-home"},
         std::nullopt,
         false,
         std::nullopt,
         {{"JAVA_TOOL_OPTIONS", "-Duser.home=/nonexistent"}}},
        {"_JAVA_OPTIONS over the bundle's options and default options",
         {"-Duser.home=/nonexistent"},
         std::nullopt,
         false,
         "-Duser.home=/nonexistent/too",
         {{"_JAVA_OPTIONS", "-Duser.home=$APP_ROOT/../late-home"},
          {"JAVA_TOOL_OPTIONS", "-Duser.home=/nonexistent/first"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bundle bundle;
        bundle.installJdkRuntime("jdk");
        bundle.installJavaFixture();
        Dictionary defaults = plist({{"heap", "-Dheap.store=bundle"}});
        if (c.defaultOption)
            defaults.set("home", *c.defaultOption);
        Dictionary info = plist({{"JVMRuntime", "jdk"},
                                 {"CFBundleIdentifier", "org.example.viewer"},
                                 {"JVMMainClassName", "LaunchReport"},
                                 {"JVMDefaultOptions", defaults}});
        formats::Array options;
        for (const auto &option : c.options)
            options.push_back(option);
        info.set("JVMOptions", options);
        const std::string directory =
            replaceAppRoot(c.workingDirectory.value_or(bundle.home().string()), bundle.str());
        if (c.workingDirectory)
            info.set("WorkingDirectory", *c.workingDirectory);
        bundle.writeInfoPlist(info);
        fs::create_directories(directory);

        // The writer runs with the bundle's own options and variables, in its working
        // directory. Its classes are the bundle's copy: the build's folder may lie
        // inside the user database's home, which the first case hides.
        const std::string runtime = bundle.str() + "/Contents/PlugIns/jdk";
        std::vector<std::string> writer = {java};
        for (const auto &option : c.options)
            writer.push_back(replaceJvmRuntime(replaceAppRoot(option, bundle.str()), runtime));
        if (c.defaultOption)
            writer.push_back(replaceAppRoot(*c.defaultOption, bundle.str()));
        writer.insert(writer.end(), {"-cp", (bundle.path() / "Contents/Java/Classes").string(),
                                     "StorePreferences", "/org/example/viewer/JVMOptions", "heap",
                                     "-Dheap.store=user"});

        RunOptions launch = {.environment = {{"LAUNCH_REPORT_PROPERTIES", "heap.store"}}};
        std::vector<std::pair<std::string, std::string>> writerEnvironment = {
            {"HOME", bundle.home().string()}};
        for (const auto &[name, value] : c.variables) {
            launch.environment.emplace_back(name, value);
            writerEnvironment.emplace_back(name, replaceAppRoot(value, bundle.str()));
        }
        const fs::path writerOutput = bundle.temp().path() / "writer-output.txt";
        const fs::path writerStatus = bundle.temp().path() / "writer-status.txt";
        if (c.ownDatabaseHome) {
            for (const fs::path &needed : {bundle.temp().path(), fs::path(java)})
                if (liesInside(needed, databaseHome))
                    GTEST_SKIP() << needed << " lies inside the user database's home "
                                 << databaseHome << ", which this case hides";
            const fs::path ownHome = bundle.temp().path() / "database-home";
            fs::create_directories(ownHome);
            const std::string probe = "unshare -m --propagation private sh -c 'mount --bind \"" +
                                      ownHome.string() + "\" \"" + databaseHome +
                                      "\"' >/dev/null 2>&1";
            if (std::system(probe.c_str()) != 0)
                GTEST_SKIP() << "this machine does not allow a private mount namespace";
            // The writer and then the launcher run in the namespace (the launcher's path
            // and arguments follow the wrapper), HOME being the bundle's fixture home.
            // The writer's output and status are kept for the failure message.
            std::string writerWords;
            for (const auto &word : writer)
                writerWords += " '" + word + "'";
            launch.wrapper = {"unshare",
                              "-m",
                              "--propagation",
                              "private",
                              "sh",
                              "-c",
                              "mount --bind \"$1\" \"$2\" || exit 97; output=$3; status=$4; "
                              "shift 4;" +
                                  writerWords +
                                  " >\"$output\" 2>&1; written=$?; echo $written >\"$status\"; "
                                  "[ $written -eq 0 ] || exit 98; exec \"$@\"",
                              "sh",
                              ownHome.string(),
                              databaseHome,
                              writerOutput.string(),
                              writerStatus.string()};
        } else {
            RunResult stored = runProgram(writer, writerEnvironment, directory);
            ASSERT_EQ(stored.exitStatus, 0) << stored.describe();
        }
        RunResult result = bundle.run(withoutLeakCheck(launch));
        if (c.ownDatabaseHome) {
            std::string status = testing_support::readFile(writerStatus);
            while (!status.empty() && status.back() == '\n')
                status.pop_back();
            ASSERT_EQ(status, "0")
                << "StorePreferences, run in the namespace, "
                << (status.empty() ? "did not run" : "ended with status " + status)
                << "; its output:\n"
                << testing_support::readFile(writerOutput) << "\n"
                << result.describe();
        }
        ASSERT_EQ(result.exitStatus, 0) << result.describe();
        EXPECT_EQ(parseJavaReport(result.standardOutput).properties["heap.store"], "user")
            << result.describe();
    }
}

} // namespace
} // namespace e2e
