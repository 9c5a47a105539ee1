// A Java runtime placed in the bundle's Contents/PlugIns: where its own libjli is, and
// how it is copied or mirrored there so that the launcher finds the library under the
// name it looks for.
#pragma once

#include <filesystem>
#include <string>

namespace bundle_make {

struct RuntimeSource {
    std::filesystem::path folder; // absolute, as given
    std::string name;             // its folder name in Contents/PlugIns: JVMRuntime
    // The folder is already laid out as <name>/Contents/Home; otherwise it is a runtime
    // home itself (bin/, lib/, ...) and is placed as <name>/Contents/Home.
    bool hasContentsHome = false;
    // The runtime's own libjli, relative to its home.
    std::filesystem::path libjli;
};

// Throws UsageError when the folder does not exist or holds no libjli.
RuntimeSource examineRuntime(const std::string &path);

// Places the runtime as plugIns/<name>, copied so that it depends on nothing outside
// the bundle (see copyTree; what only development needs of a full JDK is left out:
// jmods/, include/, man/, demo/, src.zip) or, with `link`, for development,
// as a mirror: real folders for Contents, Home and Home/lib, holding links to the
// runtime's entries. Then adds Contents/Home/lib/jli/libjli.dylib as a relative link
// to the runtime's own libjli when the launcher would not find one otherwise.
void placeRuntime(const RuntimeSource &runtime, const std::filesystem::path &plugIns, bool link);

} // namespace bundle_make
