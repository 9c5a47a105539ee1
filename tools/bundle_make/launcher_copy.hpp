// Putting the launcher into Contents/MacOS: one for this machine is stripped (its
// symbols and debug information are of no use in a bundle) and gets the shared
// libraries it needs beside it; one for another machine (a macOS or universal binary,
// another architecture) is copied as it is. A launcher is never run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bundle_make {

struct LauncherCopy {
    std::filesystem::path source;
    bool forThisMachine = false;
    std::string platforms; // such as "macOS (arm64, x86_64)", for the message
    // Shared libraries that go beside it in Contents/MacOS.
    std::vector<std::filesystem::path> libraries;
};

// Reads what the launcher at `source` is for. Throws UsageError when it is no
// executable of a known kind (ELF, Mach-O, universal).
LauncherCopy examineLauncher(const std::filesystem::path &source);

// Writes the launcher as `to` (mode 0755) and its libraries beside it. Stripping needs
// strip from binutils; without it the launcher is copied whole, with a note on
// standard error.
void placeLauncher(const LauncherCopy &launcher, const std::filesystem::path &to);

} // namespace bundle_make
