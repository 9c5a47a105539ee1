#include "platform/posix/posix_platform.hpp"
#include "platform/posix/standardize_path.hpp"
#include "support/environment_values.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using platform::posix::standardizePath;

std::optional<std::string> sampleHomes(std::string_view user) {
    if (user.empty())
        return "/home/ann";
    if (user == "bob")
        return "/srv/bob/";
    return std::nullopt;
}

struct Case {
    const char *path;
    const char *standardized;
};

TEST(StandardizePath, FollowsFoundationsLexicalRules) {
    const Case cases[] = {
        {"", ""},
        {"/", "/"},
        {"//", "/"},
        {"/a//b/./c/", "/a/b/c"},
        {"/a/b/../c", "/a/c"},
        {"/a/b/../../..", "/"},
        {"/../x", "/x"},
        {"/a/./../b/.", "/b"},
        {"/a/b~", "/a/b~"},
        {"/a/~/b", "/a/~/b"},
        // Relative paths keep "..": without a base there is nothing to resolve against.
        {"a/../b", "a/../b"},
        {"../x/./y/", "../x/y"},
        {"a//b/", "a/b"},
        {"./", "."},
        {"~", "/home/ann"},
        {"~/", "/home/ann"},
        {"~/Documents/../Music/", "/home/ann/Music"},
        {"~bob/work", "/srv/bob/work"},
        {"~bob", "/srv/bob"},
        {"~nobody-here/x", "~nobody-here/x"},
        {"~~", "~~"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(standardizePath(c.path, sampleHomes), c.standardized) << "path: " << c.path;
}

TEST(StandardizePath, PlatformExpandsTildeFromHomeAndUserDatabase) {
    testing_support::EnvironmentValues home;
    home.set("HOME", "/custom//home/");
    platform::posix::PosixPlatform platform("/nonexistent/exe");
    EXPECT_EQ(platform.standardizePath("~/x/./y"), "/custom/home/x/y");
    // root's entry in the user database is present on every system.
    EXPECT_EQ(platform.standardizePath("~root/a/../b"), "/root/b");
    EXPECT_EQ(platform.standardizePath("~no-such-user-here/a"), "~no-such-user-here/a");
}

TEST(StandardizePath, PlatformResolvesNoLinks) {
    testing_support::TempDir dir;
    dir.mkdir("elsewhere/deep");
    std::filesystem::create_directory_symlink(dir.path() / "elsewhere/deep", dir.path() / "link");
    platform::posix::PosixPlatform platform("/nonexistent/exe");
    // ".." after the link goes back to the link's own folder, not to the target's.
    EXPECT_EQ(platform.standardizePath(dir.str() + "/link/../x"), dir.str() + "/x");
    EXPECT_EQ(platform.standardizePath(dir.str() + "/link/"), dir.str() + "/link");
}

} // namespace
