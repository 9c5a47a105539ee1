// The Linux provider's answer to "is this process in an application sandbox" from
// Snap's variable (Flatpak's /.flatpak-info is shown to the built launcher in a root
// folder of its own by the end-to-end tests).
#include "platform/posix/posix_platform.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using platform::posix::PosixPlatform;

TEST(Sandbox, OnlyANonEmptySnapVariableMarksASandbox) {
    if (::access("/.flatpak-info", F_OK) == 0)
        GTEST_SKIP() << "these tests run inside a Flatpak sandbox";
    struct Case {
        const char *snap; // nullptr: unset
        bool sandboxed;
    };
    const Case cases[] = {{"/snap/viewer/12", true}, {"", false}, {nullptr, false}};
    PosixPlatform provider("/opt/Viewer.app/Contents/MacOS/Viewer");
    for (const auto &c : cases) {
        if (c.snap)
            ::setenv("SNAP", c.snap, 1);
        else
            ::unsetenv("SNAP");
        EXPECT_EQ(provider.isSandboxed(), c.sandboxed) << (c.snap ? c.snap : "unset");
    }
    ::unsetenv("SNAP");
}
