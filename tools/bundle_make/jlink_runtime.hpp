// A lean runtime for the bundle: from the JDK given with --runtime, jlink makes a
// runtime of just the modules the application's jars need, as jdeps finds them, plus
// the modules ordinary desktop work loads as services, which jdeps cannot see.
#pragma once

#include "tools/bundle_make/runnable_runtime.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace bundle_make {

struct LeanRuntimePlan {
    RunnableRuntime jdk;
    std::vector<std::string> modules; // what jlink is given, in a stable order
    bool jlinkMakesClassData = false; // jlink has --generate-cds-archive
    std::string compression;          // jlink's option for zipped resources
};

// Runs the JDK's own jdeps over the jars. Throws UsageError when the JDK has no jdeps
// or jlink, when a module the jars require cannot be found (naming the jar), or when
// jdeps fails otherwise. Classes the jars refer to that no jar provides are passed over
// with a warning on standard error.
LeanRuntimePlan planLeanRuntime(const RunnableRuntime &jdk,
                                const std::vector<std::filesystem::path> &jars,
                                const std::vector<std::string> &addedModules);

// Runs jlink into `home` (a folder that must not exist yet) with the module image
// compressed, generates the runtime's default class-data archives (with compressed
// object pointers and without) and adds lib/jli/libjli.dylib for the launcher. Throws
// std::runtime_error with jlink's own message when it fails.
void makeLeanRuntime(const LeanRuntimePlan &plan, const std::filesystem::path &home);

// Splits "a,b , c" into its module names.
std::vector<std::string> splitModuleList(const std::string &text);

} // namespace bundle_make
