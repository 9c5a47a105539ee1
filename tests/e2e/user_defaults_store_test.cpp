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

// Real JVM runs; in a sanitizer build the leak check cannot run beside the JVM.
RunOptions withoutLeakCheck(RunOptions options) {
    const char *asan = std::getenv("ASAN_OPTIONS");
    options.environment.emplace_back("ASAN_OPTIONS",
                                     std::string(asan && *asan ? asan + std::string(":") : "") +
                                         "detect_leaks=0");
    return options;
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
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bundle bundle;
        bundle.installJdkRuntime("jdk");
        bundle.installJavaFixture();
        Dictionary info = plist({{"JVMRuntime", "jdk"},
                                 {"CFBundleIdentifier", "org.example.viewer"},
                                 {"JVMMainClassName", "LaunchReport"},
                                 {"JVMDefaultOptions", plist({{"heap", "-Dheap.store=bundle"}})}});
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

        // The writer runs with the bundle's own options, in its working directory.
        std::vector<std::string> writer = {java};
        for (const auto &option : c.options)
            writer.push_back(replaceAppRoot(option, bundle.str()));
        writer.insert(writer.end(),
                      {"-cp", *BuildPaths::javaClasses(), "StorePreferences",
                       "/org/example/viewer/JVMOptions", "heap", "-Dheap.store=user"});

        RunOptions launch = {.environment = {{"LAUNCH_REPORT_PROPERTIES", "heap.store"}}};
        if (c.ownDatabaseHome) {
            const fs::path ownHome = bundle.temp().path() / "database-home";
            fs::create_directories(ownHome);
            const std::string probe = "unshare -m --propagation private sh -c 'mount --bind \"" +
                                      ownHome.string() + "\" \"" + databaseHome +
                                      "\"' >/dev/null 2>&1";
            if (std::system(probe.c_str()) != 0)
                GTEST_SKIP() << "this machine does not allow a private mount namespace";
            // The writer and then the launcher run in the namespace (the launcher's path
            // and arguments follow the wrapper), HOME being the bundle's fixture home.
            std::string writerWords;
            for (const auto &word : writer)
                writerWords += " '" + word + "'";
            launch.wrapper = {"unshare",
                              "-m",
                              "--propagation",
                              "private",
                              "sh",
                              "-c",
                              "mount --bind \"$1\" \"$2\" && shift 2 &&" + writerWords +
                                  " >/dev/null 2>&1 && exec \"$@\"",
                              "sh",
                              ownHome.string(),
                              databaseHome};
        } else {
            RunResult stored = runProgram(writer, {{"HOME", bundle.home().string()}}, directory);
            ASSERT_EQ(stored.exitStatus, 0) << stored.describe();
        }
        RunResult result = bundle.run(withoutLeakCheck(launch));
        ASSERT_EQ(result.exitStatus, 0) << result.describe();
        EXPECT_EQ(parseJavaReport(result.standardOutput).properties["heap.store"], "user")
            << result.describe();
    }
}

} // namespace
} // namespace e2e
