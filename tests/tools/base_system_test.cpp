// Bundles on a machine that lacks what the build machine has: the system's libplist
// and C++ runtime are hidden (an empty file bound over each, in a mount namespace of
// the child's own), and a bundle made by bundle-make must still start.
#include "build_kind.hpp"
#include "hello_bundle.hpp"
#include "jar_writer.hpp"
#include "support/temp_dir.hpp"
#include "tool_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace tools_test {
namespace {

// The file a shared library this test program has loaded comes from, links resolved.
fs::path loadedFile(const char *soname) {
    void *handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    link_map *map = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        throw std::runtime_error(std::string("this test program has not loaded ") + soname);
    fs::path file = fs::canonical(map->l_name);
    dlclose(handle);
    return file;
}

// Single quotes for /bin/sh; the paths are the test's own.
std::string quoted(const std::string &text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The command that runs argv with each of `hidden` replaced by an empty file.
std::vector<std::string> hiding(const std::vector<fs::path> &hidden,
                                const std::vector<std::string> &argv) {
    std::string script;
    for (const fs::path &file : hidden)
        script += "mount --bind /dev/null " + quoted(file.string()) + " && ";
    script += "exec \"$@\"";
    std::vector<std::string> command = {"unshare", "--mount", "sh", "-c", script, "sh"};
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

class BaseSystem : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "hiding the system's libraries needs root (a private mount "
                            "namespace with bind mounts)";
        libplist = loadedFile("libplist-2.0.so.3");
        cppRuntime = loadedFile("libstdc++.so.6");
        ToolRun probe = run(hiding({libplist}, {"sh", "-c", "test ! -s " + libplist.string()}));
        if (probe.exitStatus != 0)
            GTEST_SKIP() << "this machine refuses a private mount namespace: " << probe.describe();
        root = fs::canonical(temp.path());
    }

    testing_support::TempDir temp;
    fs::path root;
    fs::path libplist;
    fs::path cppRuntime;
};

TEST_F(BaseSystem, ABundleStartsARealJvmWithoutTheSystemsLibplist) {
    if (!BuildPaths::helloJar() || !BuildPaths::jdkHome())
        GTEST_SKIP() << "no JDK with javac in this build";
    const fs::path bundle = root / "Hello.app";
    ToolRun made = makeHelloBundle(BuildPaths::bundleMake(), bundle);
    ASSERT_EQ(made.exitStatus, 0) << made.describe();
    EXPECT_TRUE(fs::is_regular_file(bundle / "Contents/MacOS/libplist-2.0.so.3"));

    // The control: the build's launcher has no libplist beside it and cannot start.
    ToolRun bare = run(hiding({libplist}, {BuildPaths::launcher()}), isolatedEnvironment(root));
    EXPECT_EQ(bare.exitStatus, 127) << bare.describe();
    EXPECT_THAT(bare.standardError, HasSubstr("libplist-2.0.so.3")) << bare.describe();

    ToolRun launched = run(hiding({libplist}, {(bundle / "Contents/MacOS/Hello").string(), "one"}),
                           isolatedEnvironment(root));
    ASSERT_EQ(launched.exitStatus, 0) << launched.describe();
    EXPECT_THAT(launched.standardOutput, HasSubstr(kHelloRanWithOne));
}

TEST_F(BaseSystem, TheLauncherNeedsNeitherLibplistNorTheCppRuntimeOfTheSystem) {
    if (kSanitizedBuild)
        GTEST_SKIP() << "a sanitizer build links the launcher to the shared C++ runtime";
    auto recording = BuildPaths::recordingJli();
    if (!recording)
        GTEST_SKIP() << "no recording libjli in this build";
    // A runtime whose libjli records the call: it needs only the C library, so the
    // launcher is the one thing that could need the hidden libraries.
    const fs::path runtime = root / "recording-runtime";
    fs::create_directories(runtime / "lib");
    fs::copy_file(*recording, runtime / "lib/libjli.so");
    writeJarWithClasses(root / "app.jar", "Manifest-Version: 1.0\n", {"org.example.Main"});
    const fs::path bundle = root / "App.app";
    ToolRun made =
        run({BuildPaths::bundleMake(), "--name", "App", "--identifier", "org.example.app", "--jar",
             (root / "app.jar").string(), "--main-class", "org.example.Main", "--runtime",
             runtime.string(), "--output", bundle.string()});
    ASSERT_EQ(made.exitStatus, 0) << made.describe();

    const fs::path record = root / "record.txt";
    Environment environment = isolatedEnvironment(root);
    environment.push_back({"RECORDING_JLI_OUT", record.string()});
    ToolRun launched =
        run(hiding({libplist, cppRuntime}, {(bundle / "Contents/MacOS/App").string(), "one"}),
            environment);
    ASSERT_EQ(launched.exitStatus, 0) << launched.describe();
    auto calls = recordedArgumentVectors(record);
    ASSERT_EQ(calls.size(), 1u) << launched.describe();
    EXPECT_EQ(calls.front().back(), "one");
}

} // namespace
} // namespace tools_test
