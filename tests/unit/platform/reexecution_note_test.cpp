// The Linux provider's re-execution note: left in an open memory file that survives
// exec, taken exactly once, and never in the environment.
#include "platform/posix/posix_platform.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(ReexecutionNote, IsTakenOnceWithEveryByteAndLeavesTheEnvironmentAlone) {
    platform::posix::PosixPlatform provider;
    const auto environmentBefore = provider.environment();
    EXPECT_EQ(provider.takeReexecutionNote(), std::nullopt) << "no note at the start";

    const std::string first = "4242\0/a b/libjli.so\0-"s;
    const std::string second = "7\0"s + std::string(10000, 'x') + "\0+/deploy.jar"s;
    ASSERT_TRUE(provider.leaveReexecutionNote(first));
    ASSERT_TRUE(provider.leaveReexecutionNote(second)) << "a later note replaces the first";
    EXPECT_EQ(provider.environment(), environmentBefore);
    EXPECT_EQ(provider.takeReexecutionNote(), second);
    EXPECT_EQ(provider.takeReexecutionNote(), std::nullopt) << "taken notes are gone";
}
