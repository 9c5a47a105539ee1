// The modifier keys held now, from an X server: the key-and-button mask that
// XQueryPointer reports, turned into the device-independent modifier flags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::posix {

// X11's modifier mask bits.
enum X11ModifierMask : unsigned {
    X11ShiftMask = 1u << 0,
    X11LockMask = 1u << 1,
    X11ControlMask = 1u << 2,
    X11Mod1Mask = 1u << 3, // Alt
    X11Mod2Mask = 1u << 4, // Num Lock
    X11Mod3Mask = 1u << 5,
    X11Mod4Mask = 1u << 6, // Super
    X11Mod5Mask = 1u << 7, // AltGr
};

// Shift -> Shift (0x20000), Lock -> Caps Lock (0x10000), Control -> Control
// (0x40000), Mod1 -> Option (0x80000), Mod4 -> Command (0x100000). Mod2 is Num Lock, a
// lock and not a held key: the numeric-pad flag (0x200000) tells of a keypad key in
// an event, which a pointer query cannot see, so it is never set. Mod3, Mod5 and the
// pointer buttons have no counterpart either.
std::uint64_t modifierFlagsFromX11Mask(unsigned mask);

// The mask on the display's default root window; absent when libX11 cannot be loaded
// at run time or the display cannot be opened.
std::optional<unsigned> queryX11ModifierMask(const std::string &displayName);

} // namespace platform::posix
