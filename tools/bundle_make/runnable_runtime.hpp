// What a lean runtime and a training run need of the runtime given with --runtime: that
// its programs run on this machine, and which Java version it is.
#pragma once

#include "tools/bundle_make/runtime_placement.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace bundle_make {

struct RunnableRuntime {
    std::filesystem::path home; // the folder holding bin/ and lib/
    int majorVersion = 0;
};

// Throws UsageError, naming `needer` (such as "--jlink"), when the runtime's bin/java is
// missing or is not a program for this machine (a runtime for macOS, or for another
// processor), or when its version cannot be told.
RunnableRuntime examineRunnableRuntime(const RuntimeSource &runtime, const std::string &needer);

// The runtime's Java version from its release file, or nothing when the file cannot
// be read or names none: for choices that only tune the bundle, not ones that need it.
std::optional<int> runtimeMajorVersion(const RuntimeSource &runtime);

// Throws UsageError when `program` is not a program for this system and processor.
void checkRunsHere(const std::filesystem::path &program, const std::string &what,
                   const std::string &needer);

} // namespace bundle_make
