// The Linux provider's answer to "is this process in an application sandbox": the
// signals Flatpak and Snap give their applications. A container is not a sandbox.
#include "platform/posix/posix_platform.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::posix::PosixPlatform;
using testing_support::TempDir;

namespace {

constexpr int kAnswersTrue = 0;
constexpr int kAnswersFalse = 1;
constexpr int kCannotMakeRoot = 2;

// The provider's answer in a child whose root folder is `root`, in a mount namespace
// of its own so that nothing of the machine's changes. Absent when the child cannot
// make that root (not root, or no namespaces here).
std::optional<bool> sandboxedUnderRoot(const std::string &root) {
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::unsetenv("SNAP");
        PosixPlatform provider("/opt/Viewer.app/Contents/MacOS/Viewer");
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::chroot(root.c_str()) != 0 || ::chdir("/") != 0)
            ::_exit(kCannotMakeRoot);
        ::_exit(provider.isSandboxed() ? kAnswersTrue : kAnswersFalse);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == kCannotMakeRoot)
        return std::nullopt;
    return WEXITSTATUS(status) == kAnswersTrue;
}

} // namespace

TEST(Sandbox, FlatpaksInfoFileMarksASandboxAndAContainerDoesNot) {
    struct Case {
        const char *file; // made at the root folder, or none
        bool sandboxed;
    };
    const Case cases[] = {{".flatpak-info", true}, {".dockerenv", false}, {nullptr, false}};
    for (const auto &c : cases) {
        TempDir root;
        if (c.file)
            root.write(c.file, "[Application]\nname=org.example.Viewer\n");
        const std::optional<bool> answer = sandboxedUnderRoot(root.str());
        if (!answer)
            GTEST_SKIP() << "/.flatpak-info can only be shown to the provider from a root folder "
                            "of a test's own, which needs root and a private mount namespace";
        EXPECT_EQ(*answer, c.sandboxed) << (c.file ? c.file : "nothing at the root");
    }
}

TEST(Sandbox, ANonEmptySnapVariableMarksASandbox) {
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
