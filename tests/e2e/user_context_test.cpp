// The launch for a user the machine knows little about: a user id with no entry in the
// user database and no HOME (a service account, a container's unnamed user).
#include "harness.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::Each;
using testing::Not;
using testing::StartsWith;

// A user id the user database has no entry for.
uid_t unknownUserId() {
    for (uid_t id = 47000; id < 48000; ++id)
        if (!::getpwuid(id))
            return id;
    return 0;
}

TEST(UserContext, WithoutAHomeFolderTheLaunchGoesOnWithoutHomeBasedEntries) {
    if (::getuid() != 0 || std::system("command -v setpriv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "starting the launcher as another user needs root and setpriv";
    const uid_t nobody = unknownUserId();
    ASSERT_NE(nobody, 0u);

    // The bundle holds a copy of the launcher and of the recording libjli, so that the
    // unknown user needs nothing of the build folder.
    Bundle bundle;
    if (auto closed = folderOthersCannotEnter(bundle.temp().path()))
        GTEST_SKIP() << "another user cannot reach the temporary folder through " << *closed;
    bundle.installRecordingRuntime("jre", JliLayout::LibJli, RuntimeFiles::Copied);
    bundle.writeInfoPlist(plist({{"JVMRuntime", "jre"},
                                 {"CFBundleIdentifier", "org.example.viewer"},
                                 {"JVMMainClassName", "Main"},
                                 {"JVMDefaultOptions", plist({{"-Xmx", "-Xmx256m"}})}}));
    // The unknown user reads the bundle and writes the recording beside it.
    for (const auto &entry : fs::recursive_directory_iterator(bundle.temp().path()))
        if (!entry.is_symlink())
            fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
    fs::permissions(bundle.temp().path(), fs::perms::all, fs::perm_options::add);

    const std::string id = std::to_string(nobody);
    RunResult result = bundle.run({
        .environment = {{"HOME", std::nullopt}},
        .wrapper = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"},
    });
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    EXPECT_FALSE(result.alert()) << result.describe();
    ASSERT_EQ(result.calls.size(), 1u) << result.describe();
    const std::vector<std::string> argv = result.calls[0].arguments();

    // Folders under the home, and the home itself, have no answer; the rest stay.
    for (const char *property :
         {"UserHome", "DocumentsDirectory", "ApplicationSupportDirectory", "CachesDirectory",
          "AutosavedInformationDirectory", "DesktopDirectory", "DownloadsDirectory",
          "MoviesDirectory", "MusicDirectory", "PicturesDirectory", "SharedPublicDirectory"})
        EXPECT_THAT(argv, Each(Not(StartsWith("-D" + std::string(property) + "="))))
            << result.describe();
    EXPECT_THAT(argv, Contains(StartsWith("-DSystemUserDirectory=/")));
    EXPECT_THAT(argv, Contains("-DSandboxEnabled=false"));
    // No store, so no overrides: the bundle's own default option.
    EXPECT_THAT(argv, Contains("-Xmx256m"));
    // No WorkingDirectory and no home: the directory the launcher started in.
    EXPECT_EQ(result.calls[0].cwd, fs::canonical(bundle.temp().path()).string());
}

} // namespace
} // namespace e2e
