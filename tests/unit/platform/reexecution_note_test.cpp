// The Linux provider's re-execution note: left in an open memory file that survives
// exec, taken exactly once, and never in the environment.
#include "platform/posix/posix_platform.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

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

TEST(ReexecutionNote, NeverTakesThePlaceOfAClosedStandardDescriptor) {
    // Started with standard input (or all three) closed, the memory file would land on
    // 0, 1 or 2, where the new image neither looks for it nor should find it.
    for (const std::vector<int> &closed : {std::vector<int>{0}, std::vector<int>{0, 1, 2}}) {
        platform::posix::PosixPlatform provider;
        std::vector<int> saved;
        for (int fd : closed) {
            saved.push_back(::fcntl(fd, F_DUPFD_CLOEXEC, 10));
            ::close(fd);
        }
        const bool left = provider.leaveReexecutionNote("42\0/l\0-\0001\0App"s);
        std::vector<int> stillClosed;
        for (int fd : closed)
            if (::fcntl(fd, F_GETFD) == -1)
                stillClosed.push_back(fd);
        for (std::size_t i = 0; i < closed.size(); ++i) {
            if (saved[i] >= 0)
                ::dup2(saved[i], closed[i]);
            ::close(saved[i]);
        }
        ASSERT_TRUE(left);
        EXPECT_EQ(stillClosed, closed) << "the note took a standard descriptor's place";
        EXPECT_EQ(provider.takeReexecutionNote(), "42\0/l\0-\0001\0App"s);
    }
}
