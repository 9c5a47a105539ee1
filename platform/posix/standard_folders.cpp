#include "platform/posix/posix_platform.hpp"
#include "platform/posix/xdg_folders.hpp"
#include "sys/whole_file.hpp"

namespace platform::posix {

std::vector<std::string> PosixPlatform::searchPathForDirectories(StandardFolder folder,
                                                                 FolderDomain domains) {
    const XdgSources sources{homeDirectory(), environment(),
                             [](const std::string &path) -> std::optional<std::string> {
                                 sys::WholeFile file = sys::readWholeFile(path);
                                 if (!file.read())
                                     return std::nullopt;
                                 return std::move(file.bytes);
                             }};
    return xdgStandardFolders(folder, domains, sources);
}

} // namespace platform::posix
