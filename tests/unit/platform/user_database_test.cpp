// The home folder recorded in the user database, read with getpwuid_r.
#include "platform/posix/posix_platform.hpp"
#include "platform/posix/user_database.hpp"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using platform::posix::userDatabaseHomeOf;

namespace {

TEST(UserDatabaseHome, IsTheEntryOfTheRealUserWhateverTheSuggestedBufferSize) {
    const struct passwd *entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr) << "the test user has no entry in the user database";
    const std::string expected = entry->pw_dir;
    // -1 is "no size known"; 1 byte is too small for any entry and must grow.
    for (const long suggested : {1024L, -1L, 0L, 1L})
        EXPECT_EQ(userDatabaseHomeOf(getuid(), suggested), expected) << suggested;
    EXPECT_EQ(platform::posix::PosixPlatform().userDatabaseHome(), expected);
}

TEST(UserDatabaseHome, IsAbsentForAUserIdWithoutAnEntry) {
    uid_t unknown = 3999999999u;
    while (getpwuid(unknown))
        --unknown;
    EXPECT_EQ(userDatabaseHomeOf(unknown, 1024), std::nullopt);
}

} // namespace
