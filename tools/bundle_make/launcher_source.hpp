// Where bundle-make takes the launcher from, and the shared libraries that go beside
// it in Contents/MacOS so that a bundle starts on a machine without them.
#pragma once

#include <filesystem>
#include <vector>

namespace bundle_make {

// The launcher bundle-make was built or installed with, found from the folder of the
// running bundle-make: bundle-launcher beside it (a build folder), else
// ../lib/bundle-launcher/bundle-launcher (an installation, wherever it was moved; the
// build names the path when it installs elsewhere).
// When neither is there, the first, for the error that names it.
std::filesystem::path defaultLauncher();

// libplist as this process has loaded it: the launcher is built against the same one
// and finds it beside itself (its run path is $ORIGIN) when the system has none.
std::vector<std::filesystem::path> librariesBesideTheLauncher();

} // namespace bundle_make
