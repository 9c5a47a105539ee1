// Which module a jar declares, to name the jar behind a module jdeps cannot resolve,
// and a view of a modular jar as the class path holds it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bundle_make {

// The names of the entries in a zip file's central directory; empty when the file is
// not a zip file bundle-make can read.
std::vector<std::string> zipEntryNames(const std::filesystem::path &zip);

// For a jar that declares a module, a copy in `folder` (under the jar's own name) whose
// module descriptors jdeps passes over: the JVM ignores module-info.class in a jar on
// the class path, and its `requires` with it, so jdeps is to judge the jar's classes
// alone. Only the last letter of each descriptor's name changes ("module-info.clas_"),
// in the central directory and the entry's header, so the rest reads as before.
// Absent for a jar without one.
std::optional<std::filesystem::path> classPathView(const std::filesystem::path &jar,
                                                   const std::filesystem::path &folder);

// The module a jar declares in its module-info.class (at its root or for a release
// up to `majorVersion`), as the JDK's jar tool describes it; empty for a jar without
// one.
std::string jarModuleName(const std::filesystem::path &jdkHome, int majorVersion,
                          const std::filesystem::path &jar);

} // namespace bundle_make
