#include "command/system_properties.hpp"

#include "core/text.hpp"
#include "sys/path_text.hpp"

#include <array>

namespace command {

namespace {

using platform::FolderDomain;
using platform::StandardFolder;

struct DirectoryProperty {
    StandardFolder folder;
    FolderDomain domain;
    const char *name;
};

// In this order; the first row's answer is also the user's Library folder. The
// "System" rows ask the local domain.
constexpr std::array<DirectoryProperty, 17> kDirectoryProperties{{
    {StandardFolder::Library, FolderDomain::User, "LibraryDirectory"},
    {StandardFolder::Documents, FolderDomain::User, "DocumentsDirectory"},
    {StandardFolder::ApplicationSupport, FolderDomain::User, "ApplicationSupportDirectory"},
    {StandardFolder::Caches, FolderDomain::User, "CachesDirectory"},
    {StandardFolder::Applications, FolderDomain::User, "ApplicationDirectory"},
    {StandardFolder::AutosavedInformation, FolderDomain::User, "AutosavedInformationDirectory"},
    {StandardFolder::Desktop, FolderDomain::User, "DesktopDirectory"},
    {StandardFolder::Downloads, FolderDomain::User, "DownloadsDirectory"},
    {StandardFolder::Movies, FolderDomain::User, "MoviesDirectory"},
    {StandardFolder::Music, FolderDomain::User, "MusicDirectory"},
    {StandardFolder::Pictures, FolderDomain::User, "PicturesDirectory"},
    {StandardFolder::SharedPublic, FolderDomain::User, "SharedPublicDirectory"},
    {StandardFolder::Library, FolderDomain::Local, "SystemLibraryDirectory"},
    {StandardFolder::ApplicationSupport, FolderDomain::Local, "SystemApplicationSupportDirectory"},
    {StandardFolder::Caches, FolderDomain::Local, "SystemCachesDirectory"},
    {StandardFolder::Applications, FolderDomain::Local, "SystemApplicationDirectory"},
    {StandardFolder::User, FolderDomain::Local, "SystemUserDirectory"},
}};

struct ModifierProperty {
    std::uint64_t mask;
    const char *name;
};

constexpr std::array<ModifierProperty, 8> kModifierProperties{{
    {0x10000, "LaunchModifierFlagCapsLock"},
    {0x20000, "LaunchModifierFlagShift"},
    {0x40000, "LaunchModifierFlagControl"},
    {0x80000, "LaunchModifierFlagOption"},
    {0x100000, "LaunchModifierFlagCommand"},
    {0x200000, "LaunchModifierFlagNumericPad"},
    {0x400000, "LaunchModifierFlagHelp"},
    {0x800000, "LaunchModifierFlagFunction"},
}};

// Bits 16 to 31: the modifier keys themselves, without the device-dependent bits.
constexpr std::uint64_t kDeviceIndependentFlagsMask = 0xFFFF0000;

// Every entry this step adds is a launch-context property.
void addLaunchContextEntry(std::vector<core::Entry> &list, std::string text) {
    list.push_back({std::move(text), {"system property", "launch context", std::nullopt}});
}

} // namespace

std::optional<std::string> addDirectoryToSystemArguments(platform::Platform &platform,
                                                         platform::StandardFolder folder,
                                                         platform::FolderDomain domain,
                                                         const std::string &name,
                                                         std::vector<core::Entry> &list) {
    std::vector<std::string> paths = platform.searchPathForDirectories(folder, domain);
    if (paths.empty())
        return std::nullopt;
    addLaunchContextEntry(list, "-D" + name + "=" + paths.front());
    return paths.front();
}

void addModifierFlagToSystemArguments(std::uint64_t mask, const std::string &name,
                                      std::uint64_t flags, std::vector<core::Entry> &list) {
    addLaunchContextEntry(list, "-D" + name + "=" + ((flags & mask) != 0 ? "true" : "false"));
}

void addLaunchContextProperties(core::LaunchState &state, platform::Platform &platform) {
    std::vector<core::Entry> &list = state.systemArguments;

    for (const auto &property : kDirectoryProperties)
        addDirectoryToSystemArguments(platform, property.folder, property.domain, property.name,
                                      list);

    // The home folder the user database records, not the HOME the process was given.
    if (auto home = platform.userDatabaseHome())
        addLaunchContextEntry(list, "-DUserHome=" + *home);

    // Asked of the sandbox itself: a Containers folder in the user's Library is there
    // on any Mac that has run a sandboxed application, and inside a sandbox the
    // Library folder is the container's own.
    addLaunchContextEntry(list, std::string("-DSandboxEnabled=") +
                                    (platform.isSandboxed() ? "true" : "false"));

    auto modifiers = platform.modifierFlags();
    if (!modifiers)
        return;
    std::uint64_t flags = *modifiers & kDeviceIndependentFlagsMask;
    addLaunchContextEntry(list, "-DLaunchModifierFlags=" + std::to_string(flags));
    for (const auto &property : kModifierProperties)
        addModifierFlagToSystemArguments(property.mask, property.name, flags, list);
}

} // namespace command
