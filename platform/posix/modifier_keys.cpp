#include "platform/posix/posix_platform.hpp"
#include "platform/posix/x11_modifiers.hpp"

namespace platform::posix {

// Only an X display can tell which keys are held; without one (a text console, a
// Wayland session without Xwayland, no libX11) the query is not available.
std::optional<std::uint64_t> PosixPlatform::modifierFlags() {
    std::optional<std::string> display;
    for (const auto &[name, value] : environment())
        if (name == "DISPLAY") {
            display = value;
            break;
        }
    if (!display || display->empty())
        return std::nullopt;
    const auto mask = queryX11ModifierMask(*display);
    if (!mask)
        return std::nullopt;
    return modifierFlagsFromX11Mask(*mask);
}

} // namespace platform::posix
