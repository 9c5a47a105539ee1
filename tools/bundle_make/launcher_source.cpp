#include "tools/bundle_make/launcher_source.hpp"

#include <dlfcn.h>
#include <plist/plist.h>
#include <stdexcept>
#include <system_error>

// The launcher's place in an installation, from the folder of bundle-make.
#ifndef BL_INSTALLED_LAUNCHER
#define BL_INSTALLED_LAUNCHER "../lib/bundle-launcher/bundle-launcher"
#endif

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

fs::path folderOfThisTool() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

} // namespace

fs::path defaultLauncher() {
    const fs::path folder = folderOfThisTool();
    fs::path inBuild = folder / "bundle-launcher";
    fs::path installed = (folder / BL_INSTALLED_LAUNCHER).lexically_normal();
    std::error_code error;
    if (!fs::is_regular_file(inBuild, error) && fs::is_regular_file(installed, error))
        return installed;
    return inBuild;
}

std::vector<fs::path> librariesBesideTheLauncher() {
    Dl_info info{};
    // dladdr takes the address of any function of the library.
    if (!dladdr(reinterpret_cast<void *>(&plist_new_dict), &info) || !info.dli_fname)
        throw std::runtime_error("cannot find the libplist this tool has loaded");
    return {fs::path(info.dli_fname)};
}

} // namespace bundle_make
