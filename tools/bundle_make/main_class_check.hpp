// Whether the class the bundle starts is there: in one of the bundled jars, or in the
// modules of the runtime placed in the bundle. A misspelt name would otherwise make a
// bundle that fails at every start.
#pragma once

#include "tools/bundle_make/jar_dependencies.hpp"
#include "tools/bundle_make/runtime_placement.hpp"

#include <optional>
#include <string>
#include <vector>

namespace bundle_make {

// Throws UsageError, naming the class and the nearest class name the jars hold, when
// `mainClass` (dotted, or with slashes as the java launcher also takes it) is in none
// of `jars` and, when a runtime is given that runs here, not in its modules either.
// Returns the name of the jar that holds it; absent when the runtime does.
std::optional<std::string> checkMainClass(const std::string &mainClass,
                                          const std::vector<BundledJar> &jars,
                                          const std::optional<RuntimeSource> &runtime);

// The Main-Class of the JAR launcher's manifest. Throws UsageError when it has none.
std::string jarLauncherMainClass(const BundledJar &jarLauncher);

} // namespace bundle_make
