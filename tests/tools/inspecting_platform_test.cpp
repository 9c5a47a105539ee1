// The recording platform bundle-inspect runs the launch on, over a fake provider: what
// the launch would change is recorded and never reaches the provider, and what the
// launch reads back shows its own changes.
#include "support/fake_platform.hpp"
#include "support/temp_dir.hpp"
#include "tools/bundle_inspect/inspecting_platform.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using inspect::InspectingPlatform;
using testing::IsEmpty;
using testing::Pair;
using testing::UnorderedElementsAre;
using testing_support::FakePlatform;
using testing_support::TempDir;

namespace {

using Variables = std::vector<std::pair<std::string, std::string>>;

TEST(InspectingPlatform, HoldsEverySideEffectBackFromTheProvider) {
    TempDir dir;
    const fs::path jnlp = dir.write("App.jnlp", "<jnlp/>");
    FakePlatform provider;
    provider.env = {{"HOME", "/home/user"}};
    provider.appleScriptResult = true;
    InspectingPlatform platform(provider);

    EXPECT_TRUE(platform.setEnvironment("JAVA_HOME", "/jdk"));
    platform.unsetEnvironment("HOME");
    EXPECT_TRUE(platform.changeDirectory(dir.str()));
    // Refused, as a cancelled password prompt would be: the launch goes on here.
    EXPECT_FALSE(platform.runAppleScript("do shell script \"x\" with administrator privileges"));
    const std::string copy = (dir.path() / "copy.jnlp").string();
    EXPECT_EQ(platform.copyFile(jnlp.string(), copy), std::nullopt);
    EXPECT_EQ(platform.createUniqueFile(dir.str() + "/launch-XXXXXX.jnlp", 5),
              dir.str() + "/launch-XXXXXX.jnlp");
    EXPECT_TRUE(platform.removeFile(jnlp.string()));
    platform.log("a line");
    platform.showCriticalAlert("an alert");

    EXPECT_EQ(provider.env, (Variables{{"HOME", "/home/user"}}));
    EXPECT_THAT(provider.setenvCalls, IsEmpty());
    EXPECT_THAT(provider.changedDirectories, IsEmpty());
    EXPECT_THAT(provider.appleScriptsRun, IsEmpty());
    EXPECT_THAT(provider.logLines, IsEmpty());
    EXPECT_THAT(provider.alerts, IsEmpty());
    EXPECT_TRUE(fs::exists(jnlp));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    EXPECT_EQ(platform.environmentChanges(),
              (std::vector<std::pair<std::string, std::optional<std::string>>>{
                  {"JAVA_HOME", "/jdk"}, {"HOME", std::nullopt}}));
    EXPECT_EQ(platform.directoryChange(), std::make_optional(std::pair(dir.str(), true)));
    EXPECT_EQ(platform.appleScripts().size(), 1U);
    ASSERT_EQ(platform.fileCopies().size(), 1U);
    EXPECT_EQ(platform.fileCopies().front().to, copy);
    EXPECT_EQ(platform.uniqueFiles().size(), 1U);
    EXPECT_EQ(platform.alerts(), std::vector<std::string>{"an alert"});
    ASSERT_EQ(platform.logLines().size(), 1U);
    EXPECT_EQ(platform.logLines().front().message, "a line");
}

TEST(InspectingPlatform, ShowsTheEnvironmentAsTheLaunchHasChangedIt) {
    FakePlatform provider;
    provider.env = {{"HOME", "/home/user"}, {"PATH", "/bin"}, {"A", "0"}};
    InspectingPlatform platform(provider);
    platform.setEnvironment("A", "1");
    platform.unsetEnvironment("HOME");
    platform.setEnvironment("B", "2");
    platform.setEnvironment("A", "3");
    // Each variable once, with the value of its last change.
    EXPECT_THAT(platform.environment(),
                UnorderedElementsAre(Pair("PATH", "/bin"), Pair("B", "2"), Pair("A", "3")));
    platform.unsetEnvironment("B");
    platform.unsetEnvironment("NEVER_SET");
    EXPECT_THAT(platform.environment(), UnorderedElementsAre(Pair("PATH", "/bin"), Pair("A", "3")));
    EXPECT_EQ(provider.env, (Variables{{"HOME", "/home/user"}, {"PATH", "/bin"}, {"A", "0"}}));
}

TEST(InspectingPlatform, RunsTheProbesAndRecordsWhyOneCouldNotStart) {
    FakePlatform provider;
    provider.tools["/usr/libexec/java_home"] = {std::string("/jdk\n"), std::string()};
    InspectingPlatform platform(provider);
    EXPECT_EQ(platform.runTask("/usr/libexec/java_home", {"-v", "17"}).standardOutput, "/jdk\n");
    EXPECT_THROW(platform.runTask("/missing/java", {"-version"}), std::runtime_error);
    ASSERT_EQ(platform.tasks().size(), 2U);
    EXPECT_EQ(platform.tasks()[0].arguments, (std::vector<std::string>{"-v", "17"}));
    EXPECT_EQ(platform.tasks()[0].failure, std::nullopt);
    EXPECT_EQ(platform.tasks()[1].tool, "/missing/java");
    EXPECT_EQ(platform.tasks()[1].failure, "launch path not accessible: /missing/java");
    EXPECT_EQ(provider.tasksRun.size(), 2U);
}

} // namespace
