// A home folder whose standard folders are all set by the test (XDG base directories
// and a user-dirs.dirs), and the launch-context entries the launcher must give for it.
#pragma once

#include "harness.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct LaunchContext {
    // The variables to run the bundle with (RunOptions::environment).
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // "-D<name>=<value>" in the launcher's order, for every row this platform answers,
    // up to and including SandboxEnabled (no display, so no modifier entries).
    std::vector<std::string> entries;
};

// Writes the XDG configuration below the bundle's temporary folder and its home.
LaunchContext prepareLaunchContext(const Bundle &bundle);

// The home folder the user database records for this process's user.
std::string userDatabaseHome();

} // namespace e2e
