#include "platform/posix/posix_platform.hpp"
#include "platform/posix/xdg_folders.hpp"
#include "sys/whole_file.hpp"

namespace platform::posix {

namespace {

// The user's folder names file holds a line per folder.
constexpr std::size_t kUserDirsFileLimit = std::size_t{1024} * 1024;

} // namespace

std::vector<std::string> PosixPlatform::searchPathForDirectories(StandardFolder folder,
                                                                 FolderDomain domains) {
    const XdgSources sources{homeDirectory(), environment(),
                             [](const std::string &path) -> std::optional<std::string> {
                                 sys::WholeFile file = sys::readWholeFile(path, kUserDirsFileLimit);
                                 if (!file.read())
                                     return std::nullopt;
                                 return std::move(file.bytes);
                             }};
    return xdgStandardFolders(folder, domains, sources);
}

} // namespace platform::posix
