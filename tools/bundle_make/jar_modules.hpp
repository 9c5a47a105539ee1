// Which module a jar declares, to name the jar behind a module jdeps cannot resolve.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bundle_make {

// The names of the entries in a zip file's central directory; empty when the file is
// not a zip file bundle-make can read.
std::vector<std::string> zipEntryNames(const std::filesystem::path &zip);

// The module a jar declares in its module-info.class (at its root or for a release
// up to `majorVersion`), as the JDK's jar tool describes it; empty for a jar without
// one.
std::string jarModuleName(const std::filesystem::path &jdkHome, int majorVersion,
                          const std::filesystem::path &jar);

} // namespace bundle_make
