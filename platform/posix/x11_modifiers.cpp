#include "platform/posix/x11_modifiers.hpp"

#include "sys/dynamic_loader.hpp"

namespace platform::posix {

namespace {

// The few Xlib functions needed, declared here so that building needs no X11 headers.
// A Display is opaque; Window (an XID) is an unsigned long; Bool is an int.
using XDisplay = void;
using XWindow = unsigned long;
using OpenDisplay = XDisplay *(*)(const char *);
using DefaultRootWindow = XWindow (*)(XDisplay *);
using QueryPointer = int (*)(XDisplay *, XWindow, XWindow *, XWindow *, int *, int *, int *, int *,
                             unsigned *);
using CloseDisplay = int (*)(XDisplay *);

struct Xlib {
    OpenDisplay openDisplay = nullptr;
    DefaultRootWindow defaultRootWindow = nullptr;
    QueryPointer queryPointer = nullptr;
    CloseDisplay closeDisplay = nullptr;

    bool complete() const {
        return openDisplay && defaultRootWindow && queryPointer && closeDisplay;
    }
};

template <typename Function>
Function symbol(sys::DynamicLoader &loader, void *library, const char *name) {
    return reinterpret_cast<Function>(loader.find(library, name));
}

// Loaded once and kept for the life of the process (a Java runtime that starts AWT
// loads the same library anyway); nullptr when it is not installed.
const Xlib *loadXlib() {
    static const Xlib xlib = [] {
        Xlib loaded;
        sys::DynamicLoader loader;
        if (void *library = loader.open("libX11.so.6")) {
            loaded.openDisplay = symbol<OpenDisplay>(loader, library, "XOpenDisplay");
            loaded.defaultRootWindow =
                symbol<DefaultRootWindow>(loader, library, "XDefaultRootWindow");
            loaded.queryPointer = symbol<QueryPointer>(loader, library, "XQueryPointer");
            loaded.closeDisplay = symbol<CloseDisplay>(loader, library, "XCloseDisplay");
        }
        return loaded;
    }();
    return xlib.complete() ? &xlib : nullptr;
}

} // namespace

std::uint64_t modifierFlagsFromX11Mask(unsigned mask) {
    static constexpr struct {
        unsigned x11;
        std::uint64_t flag;
    } table[] = {
        {X11LockMask, 0x10000}, {X11ShiftMask, 0x20000}, {X11ControlMask, 0x40000},
        {X11Mod1Mask, 0x80000}, {X11Mod4Mask, 0x100000},
    };
    std::uint64_t flags = 0;
    for (const auto &row : table)
        if (mask & row.x11)
            flags |= row.flag;
    return flags;
}

std::optional<unsigned> queryX11ModifierMask(const std::string &displayName) {
    const Xlib *xlib = loadXlib();
    if (!xlib)
        return std::nullopt;
    XDisplay *display = xlib->openDisplay(displayName.c_str());
    if (!display)
        return std::nullopt;
    XWindow root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    // The mask is filled in even when the pointer is on another screen (False).
    xlib->queryPointer(display, xlib->defaultRootWindow(display), &root, &child, &rootX, &rootY,
                       &windowX, &windowY, &mask);
    xlib->closeDisplay(display);
    return mask;
}

} // namespace platform::posix
