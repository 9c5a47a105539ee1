// Folders of the user and the computer, and path standardizing.
#include "platform/macos/macos_platform.hpp"
#include "platform/macos/value_conversion.hpp"

#include <pwd.h>
#include <unistd.h>

namespace platform::macos {

// The folder and domain values are Foundation's own.
std::vector<std::string> MacosPlatform::searchPathForDirectories(StandardFolder folder,
                                                                 FolderDomain domains) {
    NSArray *paths =
        NSSearchPathForDirectoriesInDomains(static_cast<NSSearchPathDirectory>(folder),
                                            static_cast<NSSearchPathDomainMask>(domains), YES);
    return toStrings(paths);
}

std::string MacosPlatform::temporaryDirectory() {
    return toString(NSTemporaryDirectory());
}

std::string MacosPlatform::homeDirectory() {
    return toString(NSHomeDirectory());
}

std::optional<std::string> MacosPlatform::userDatabaseHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        return std::nullopt;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    passwd entry;
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return std::nullopt;
    return std::string(found->pw_dir);
}

std::string MacosPlatform::standardizePath(const std::string &path) {
    return toString([toNSString(path) stringByStandardizingPath]);
}

} // namespace platform::macos
