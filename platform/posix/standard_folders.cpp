#include "platform/posix/posix_platform.hpp"
#include "platform/posix/whole_file.hpp"
#include "platform/posix/xdg_folders.hpp"

namespace platform::posix {

std::vector<std::string> PosixPlatform::searchPathForDirectories(std::uint64_t folder,
                                                                 std::uint64_t domain) {
    const XdgSources sources{homeDirectory(), environment(),
                             [](const std::string &path) { return readWholeFile(path); }};
    return xdgStandardFolders(folder, domain, sources);
}

} // namespace platform::posix
