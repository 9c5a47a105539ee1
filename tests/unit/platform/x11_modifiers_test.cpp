// Modifier keys on Linux: X11's pointer-query mask mapped to the device-independent
// flags, and the query itself against a real X server (Xvfb) whose keys xdotool holds.
#include "platform/posix/posix_platform.hpp"
#include "platform/posix/x11_modifiers.hpp"
#include "support/virtual_display.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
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

class VirtualDisplay : public testing_support::VirtualDisplayTest {};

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
