// The application's own native libraries, placed in Contents/MacOS, which the launcher
// makes the JVM's java.library.path: each checked to be a library, and compared with
// the launcher's platforms, since a library for another system or processor fails to
// load (UnsatisfiedLinkError) wherever the launcher runs.
#pragma once

#include "tools/bundle_make/launcher_copy.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace bundle_make {

struct NativeLibrary {
    std::filesystem::path source;
    std::string name; // in Contents/MacOS
};

struct NativeLibraries {
    std::vector<NativeLibrary> files;
    std::vector<std::string> warnings; // libraries not for every platform of the launcher
};

// `given`: files, or folders whose .so, .dylib and .jnilib files are all taken.
// `executable`: the launcher's name in Contents/MacOS. Throws UsageError for what is
// missing, not a library, not named as System.loadLibrary looks for it, or would take
// the place of the launcher, a library beside it or another --native-library.
NativeLibraries planNativeLibraries(const std::vector<std::string> &given,
                                    const LauncherCopy &launcher, const std::string &executable);

} // namespace bundle_make
