// The bundle of a launcher started through symbolic links: a bundle's executable that
// is a link to a launcher several bundles share, and a link from another folder to a
// bundle's executable, each launch the bundle the user meant.
#include "harness.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testing::Contains;

// A bundle on the recording runtime whose main class is named after it.
struct NamedBundle : Bundle {
    explicit NamedBundle(const std::string &name) : Bundle(name) {
        installRecordingRuntime("jre");
        writeInfoPlist(plist({{"JVMRuntime", "jre"}, {"JVMMainClassName", name + "Main"}}));
    }
    // Contents/MacOS/<name> becomes a link to `launcher`, relative or absolute.
    void linkExecutableTo(const fs::path &launcher, bool relative) const {
        fs::remove(executable());
        fs::create_symlink(relative ? launcher.lexically_relative(executable().parent_path())
                                    : launcher,
                           executable());
    }
};

TEST(LinkedExecutable, LaunchesTheBundleTheLinkWasStartedFrom) {
    NamedBundle player("Player"), viewer("Viewer"), editor("Editor");
    const fs::path place = player.temp().path();
    const fs::path shared = place / "shared/bundle-launcher";
    fs::create_directories(shared.parent_path());
    fs::copy_file(BuildPaths::launcher(), shared);
    viewer.linkExecutableTo(shared, true);
    editor.linkExecutableTo(shared, false);
    fs::create_directories(place / "bin");
    fs::create_symlink(player.executable(), place / "bin/player");
    fs::create_symlink(viewer.executable().lexically_relative(place / "bin"), place / "bin/viewer");

    struct Case {
        const char *what;
        const NamedBundle &bundle;
        RunOptions options;
    } cases[] = {
        {"its own copy", player, {}},
        {"a relative link to a shared launcher", viewer, {}},
        {"an absolute link to a shared launcher", editor, {}},
        {"a link from another folder", player, {.program = (place / "bin/player").string()}},
        {"a link from another folder, started by a relative path",
         player,
         {.program = "../bin/player", .directory = (place / "shared").string()}},
        {"a link found on PATH",
         player,
         {.wrapper = {"env", "PATH=" + (place / "bin").string() + ":/usr/bin:/bin"}}},
        {"a link to a bundle's link to a shared launcher",
         viewer,
         {.program = (place / "bin/viewer").string()}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions options = c.options;
        if (!options.wrapper.empty())
            options.program = "player"; // the name env looks up
        RunResult result = c.bundle.run(options);
        ASSERT_EQ(result.exitStatus, 0) << result.describe();
        ASSERT_EQ(result.calls.size(), 1u) << result.describe();
        const std::vector<std::string> argv = result.calls[0].arguments();
        EXPECT_THAT(argv, Contains("-Djava.library.path=" + c.bundle.str() + "/Contents/MacOS"))
            << result.describe();
        EXPECT_THAT(argv, Contains(c.bundle.path().stem().string() + "Main"));
    }
}

} // namespace
} // namespace e2e
