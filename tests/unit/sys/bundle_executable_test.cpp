// The rule both providers find the main bundle by, with real links: the path the
// program was started by, followed link by link to the first one inside a
// Contents/MacOS folder, else the running executable's real path.
#include "sys/bundle_executable.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class BundleExecutable : public testing::Test {
  protected:
    void SetUp() override {
        root = fs::canonical(temp.path());
        // Viewer.app's executable is a real file; Shared.app's a link to a launcher that
        // lies outside any bundle; Other.app's another real file.
        viewer = temp.write("Apps/Viewer.app/Contents/MacOS/Viewer", "launcher");
        launcher = temp.write("opt/launcher/bundle-launcher", "shared launcher");
        temp.mkdir("Apps/Shared.app/Contents/MacOS");
        fs::create_symlink(launcher, root / "Apps/Shared.app/Contents/MacOS/Shared");
        other = temp.write("Apps/Other.app/Contents/MacOS/Other", "another launcher");
        temp.mkdir("bin");
        temp.mkdir("usr/local/bin");
    }

    fs::path link(const std::string &at, const fs::path &target) {
        fs::create_symlink(target, root / at);
        return root / at;
    }

    testing_support::TempDir temp;
    fs::path root, viewer, launcher, other;
};

TEST_F(BundleExecutable, LinksFromOutsideTheBundleLeadToItsExecutable) {
    // Each case: the started path, the running executable's real path, and the bundle
    // expected.
    link("bin/viewer", viewer);                                       // absolute
    link("bin/relative", "../Apps/Viewer.app/Contents/MacOS/Viewer"); // relative
    link("usr/local/bin/viewer", "../../../bin/viewer");              // a chain
    link("linked-apps", "Apps");                                      // through a linked folder
    link("bin/through-folder", root / "linked-apps/Viewer.app/Contents/MacOS/Viewer");
    link("bin/shared", "../Apps/Shared.app/Contents/MacOS/Shared"); // to a link in MacOS
    link("bin/tool", launcher);                                     // no bundle on the way
    link("bin/loop-a", "loop-b");
    link("bin/loop-b", "loop-a");
    const struct {
        const char *what;
        fs::path started;
        fs::path running;
        fs::path bundle;
    } cases[] = {
        {"started in the bundle", viewer, viewer, root / "Apps/Viewer.app"},
        {"an absolute link", root / "bin/viewer", viewer, root / "Apps/Viewer.app"},
        {"a relative link", root / "bin/relative", viewer, root / "Apps/Viewer.app"},
        {"a chain of links", root / "usr/local/bin/viewer", viewer, root / "Apps/Viewer.app"},
        {"a link through a linked folder", root / "bin/through-folder", viewer,
         root / "Apps/Viewer.app"},
        // The bundle's executable is itself a link to the shared launcher: the bundle
        // is the one whose folder the chain passed, not the launcher's folder.
        {"a link to a bundle's link to a shared launcher", root / "bin/shared", launcher,
         root / "Apps/Shared.app"},
        {"the bundle's link itself", root / "Apps/Shared.app/Contents/MacOS/Shared", launcher,
         root / "Apps/Shared.app"},
        {"no bundle on the way", root / "bin/tool", launcher, root / "opt/launcher"},
        // A path in a bundle that is not what runs (a planted name) does not decide.
        {"another bundle's executable", other, launcher, root / "opt/launcher"},
        {"a loop of links", root / "bin/loop-a", launcher, root / "opt/launcher"},
        {"nothing started", "", viewer, root / "Apps/Viewer.app"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string executable = sys::bundleExecutable(c.started, c.running);
        EXPECT_EQ(sys::bundleOfExecutable(executable), c.bundle.string()) << executable;
    }
}

TEST(BundleOfExecutable, IsTheFolderAboveContentsMacOSElseTheExecutablesFolder) {
    EXPECT_EQ(sys::bundleOfExecutable("/Apps/Viewer.app/Contents/MacOS/Viewer"),
              "/Apps/Viewer.app");
    EXPECT_EQ(sys::bundleOfExecutable("/Contents/MacOS/Viewer"), "/");
    EXPECT_EQ(sys::bundleOfExecutable("/usr/bin/viewer"), "/usr/bin");
    EXPECT_EQ(sys::bundleOfExecutable("/viewer"), "/");
    EXPECT_EQ(sys::bundleOfExecutable("/Apps/MacOS/Viewer"), "/Apps/MacOS");
}

} // namespace
