// Modifier keys on Linux: X11's pointer-query mask mapped to the device-independent
// flags, and the query itself against a real X server (Xvfb) whose keys xdotool holds.
#include "platform/posix/posix_platform.hpp"
#include "platform/posix/x11_modifiers.hpp"
#include "sys/retry_interrupted.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform::posix;

namespace {

TEST(X11ModifierMapping, MapsEachModifierToItsFlag) {
    const std::pair<unsigned, std::uint64_t> cases[] = {
        {0, 0},
        {X11ShiftMask, 0x20000},
        {X11LockMask, 65536},
        {X11ControlMask, 0x40000},
        {X11Mod1Mask, 0x80000},
        {X11Mod4Mask, 0x100000},
        {X11ShiftMask | X11Mod1Mask, 655360},
        // Num Lock (Mod2), Mod3, Mod5 (AltGr) and the pointer buttons have no flag.
        {X11Mod2Mask, 0},
        {X11Mod3Mask | X11Mod5Mask | (1u << 8) | (1u << 12), 0},
        {0xFFFFFFFFu, 0x1F0000},
    };
    for (const auto &[mask, flags] : cases)
        EXPECT_EQ(modifierFlagsFromX11Mask(mask), flags) << std::hex << mask;
}

// The provider with its environment taken from the test.
class DisplayPlatform : public PosixPlatform {
  public:
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::pair<std::string, std::string>> environment() override { return env; }
};

TEST(PosixModifierFlags, AreNotAvailableWithoutAReachableDisplay) {
    DisplayPlatform provider;
    provider.env = {{"PATH", "/usr/bin"}};
    EXPECT_EQ(provider.modifierFlags(), std::nullopt);
    provider.env = {{"DISPLAY", ""}};
    EXPECT_EQ(provider.modifierFlags(), std::nullopt);
    // A display number no server listens on (and no TCP: a local socket name).
    provider.env = {{"DISPLAY", ":32761"}};
    EXPECT_EQ(provider.modifierFlags(), std::nullopt);
}

bool onPath(const std::string &tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t spawn(const std::vector<std::string> &args, const std::vector<std::string> &extraEnv,
            posix_spawn_file_actions_t *actions = nullptr) {
    std::vector<char *> argv;
    for (const auto &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const auto &entry : extraEnv)
        envp.push_back(const_cast<char *>(entry.c_str()));
    for (char **e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    sys::retryInterrupted([&] { return waitpid(pid, &status, 0); });
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An Xvfb on a display number it picks itself, stopped at the end.
class VirtualDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!onPath("Xvfb") || !onPath("xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are needed (Debian packages xvfb, xdotool)";
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        server_ = spawn({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset"}, {}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        ASSERT_GT(server_, 0) << "Xvfb did not start";
        // Xvfb writes the display number once it accepts clients.
        std::string number;
        char c;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeFds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display number";
        display_ = ":" + number;
    }
    void TearDown() override {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitFor(server_);
        }
    }
    int xdotool(const std::vector<std::string> &args) {
        std::vector<std::string> command = {"xdotool"};
        command.insert(command.end(), args.begin(), args.end());
        const pid_t pid = spawn(command, {"DISPLAY=" + display_});
        return pid > 0 ? waitFor(pid) : -1;
    }

    pid_t server_ = -1;
    std::string display_;
};

TEST_F(VirtualDisplay, HeldKeysAndCapsLockShowInTheFlags) {
    DisplayPlatform provider;
    provider.env = {{"DISPLAY", display_}};
    EXPECT_EQ(provider.modifierFlags(), std::uint64_t{0});

    ASSERT_EQ(xdotool({"keydown", "shift"}), 0);
    EXPECT_EQ(queryX11ModifierMask(display_), unsigned{X11ShiftMask});
    ASSERT_EQ(xdotool({"keydown", "alt"}), 0);
    EXPECT_EQ(provider.modifierFlags(), std::uint64_t{655360});
    ASSERT_EQ(xdotool({"keyup", "shift", "alt"}), 0);
    EXPECT_EQ(provider.modifierFlags(), std::uint64_t{0});

    // Caps Lock stays on after the key is released.
    ASSERT_EQ(xdotool({"key", "Caps_Lock"}), 0);
    EXPECT_EQ(provider.modifierFlags(), std::uint64_t{65536});
    ASSERT_EQ(xdotool({"key", "Caps_Lock"}), 0);
    EXPECT_EQ(provider.modifierFlags(), std::uint64_t{0});
}

TEST_F(VirtualDisplay, NumLockOnWithNoKeyHeldIsNoModifier) {
    DisplayPlatform provider;
    provider.env = {{"DISPLAY", display_}};
    ASSERT_EQ(xdotool({"key", "Num_Lock"}), 0);
    ASSERT_EQ(queryX11ModifierMask(display_), unsigned{X11Mod2Mask}) << "Num Lock is on";
    EXPECT_EQ(provider.modifierFlags(), std::uint64_t{0});
    ASSERT_EQ(xdotool({"keydown", "shift"}), 0);
    EXPECT_EQ(provider.modifierFlags(), std::uint64_t{0x20000});
    ASSERT_EQ(xdotool({"keyup", "shift"}), 0);
}

} // namespace
