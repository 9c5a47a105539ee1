// bundle-make --archive: the archive unpacked with the standard tools elsewhere is the
// bundle made, links as links and permissions kept, and it starts a real JVM.
#include "hello_bundle.hpp"
#include "support/temp_dir.hpp"
#include "tool_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace tools_test {
namespace {

// Every entry of a folder tree with its type, permissions and link target or bytes.
std::vector<std::string> treeWithModes(const fs::path &folder) {
    std::vector<std::string> listing;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        struct stat status {};
        ::lstat(entry.path().c_str(), &status);
        std::string line = entry.path().lexically_relative(folder).string() + " " +
                           std::to_string(status.st_mode & 0170777);
        if (entry.is_symlink()) {
            line += " -> ";
            line += fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            line += ' ';
            line += std::to_string(std::hash<std::string>{}(readFile(entry.path())));
        }
        listing.push_back(line);
    }
    std::sort(listing.begin(), listing.end());
    return listing;
}

TEST(BundleArchive, UnpackedWithStandardToolsElsewhereIsTheBundleAndRuns) {
    if (!BuildPaths::helloJar() || !BuildPaths::jdkHome())
        GTEST_SKIP() << "no JDK with javac in this build";
    testing_support::TempDir temp;
    const fs::path root = fs::canonical(temp.path());
    fs::create_directories(root / "home");
    // A resource folder with a link inside it, an empty folder and a script the
    // application runs: each must come back as it was.
    temp.write("share/help/index.html", "<html/>");
    fs::create_symlink("help/index.html", root / "share/start.html");
    fs::create_directories(root / "share/empty");
    // A name too long for a tar header's own fields, and a link target as long: the
    // archive must carry both whole.
    const std::string longName(120, 'n');
    temp.write("share/deep/" + longName + ".txt", "long");
    fs::create_symlink("deep/" + longName + ".txt", root / "share/long-link");
    temp.write("share/tool.sh", "#!/bin/sh\n");
    fs::permissions(root / "share/tool.sh", fs::perms(0750));

    const fs::path bundle = root / "made/Hello.app";
    fs::create_directories(root / "made");
    // The JDK mirrored by links: absolute links out of the bundle, kept as links.
    ToolRun made = makeHelloBundle(BuildPaths::bundleMake(), bundle,
                                   {"--resource", (root / "share").string(), "--archive",
                                    (root / "Hello.zip").string(), "--archive",
                                    (root / "Hello.tar.gz").string()});
    ASSERT_EQ(made.exitStatus, 0) << made.describe();
    EXPECT_THAT(made.standardOutput, HasSubstr("Made " + (root / "Hello.zip").string() + "\n"));
    const std::vector<std::string> original = treeWithModes(bundle.parent_path());
    ASSERT_THAT(original, testing::Contains(HasSubstr(
                              "Contents/Resources/share/start.html 41471 -> help/index.html")));
    ASSERT_THAT(original, testing::Contains(HasSubstr("Contents/Resources/share/tool.sh 33256")));

    struct Case {
        const char *what;
        std::vector<std::string> unpack; // run in the folder to unpack in
    };
    const Case cases[] = {
        {"unzip", {"unzip", "-q", (root / "Hello.zip").string()}},
        {"tar", {"tar", "-xzf", (root / "Hello.tar.gz").string()}},
    };
    for (const Case &c : cases) {
        const fs::path elsewhere = root / (std::string("unpacked-") + c.what);
        fs::create_directories(elsewhere);
        ToolRun unpacked = run(c.unpack, {}, elsewhere.string());
        ASSERT_EQ(unpacked.exitStatus, 0) << c.what << "\n" << unpacked.describe();
        // The top folder is the bundle itself, and all under it as it was made.
        EXPECT_EQ(treeWithModes(elsewhere), original) << c.what;

        ToolRun started = run({(elsewhere / "Hello.app/Contents/MacOS/Hello").string(), "one"},
                              isolatedEnvironment(root / "home"));
        ASSERT_EQ(started.exitStatus, 0) << c.what << "\n" << started.describe();
        EXPECT_THAT(started.standardOutput, HasSubstr(kHelloRanWithOne)) << c.what;
        EXPECT_THAT(started.standardOutput, HasSubstr((elsewhere / "Hello.app").string()))
            << c.what << ": started from where it was unpacked";
    }
}

} // namespace
} // namespace tools_test
