// The entitlements files a packager passes to codesign: property lists that grant
// exactly what the README says each is for, so that a typo cannot ship a file codesign
// refuses or one that leaves the JVM without its just-in-time compiler.
#include "formats/plist_reader.hpp"
#include "tool_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace tools_test {
namespace {

namespace fs = std::filesystem;

TEST(Entitlements, EachFileGrantsItsEntriesAndNothingElse) {
    const fs::path folder = fs::path(__FILE__).parent_path() / "../../packaging/macos";
    const std::set<std::string> jvm = {"com.apple.security.cs.allow-jit",
                                       "com.apple.security.cs.allow-unsigned-executable-memory"};
    std::set<std::string> systemJdk = jvm;
    systemJdk.insert("com.apple.security.cs.disable-library-validation");
    const std::pair<const char *, std::set<std::string>> files[] = {
        {"entitlements.plist", jvm}, {"entitlements-system-jdk.plist", systemJdk}};
    for (const auto &[file, expected] : files) {
        auto root = formats::parsePropertyList(readFile(folder / file));
        ASSERT_TRUE(root && root->asDictionary()) << file << " is not a dictionary";
        std::set<std::string> granted;
        for (const auto &[key, value] : root->asDictionary()->entries()) {
            const bool *on = std::get_if<bool>(&value.v);
            EXPECT_TRUE(on && *on) << file << ": " << key << " is not true";
            granted.insert(key);
        }
        EXPECT_EQ(granted, expected) << file;
    }
}

} // namespace
} // namespace tools_test
