// What bundle-make will write, resolved and checked against the file system before
// anything is written: every refusal is raised here.
#pragma once

#include "formats/value.hpp"
#include "tools/bundle_make/aot_training.hpp"
#include "tools/bundle_make/bundle_archive.hpp"
#include "tools/bundle_make/jlink_runtime.hpp"
#include "tools/bundle_make/launcher_copy.hpp"
#include "tools/bundle_make/make_options.hpp"
#include "tools/bundle_make/native_libraries.hpp"
#include "tools/bundle_make/runtime_placement.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bundle_make {

struct PlacedFile {
    std::filesystem::path source;
    std::string name; // its name in Contents/Java
};

// A file or folder copied to Contents/Resources/<name>.
struct PlacedResource {
    std::filesystem::path source;
    std::string name;
};

// A .zip or .tar.gz of the made bundle.
struct PlannedArchive {
    std::filesystem::path path; // absolute
    ArchiveFormat format = ArchiveFormat::Zip;
};

struct BundlePlan {
    std::string name;
    std::filesystem::path output; // absolute
    bool replace = false;
    LauncherCopy launcher;
    std::vector<PlacedFile> javaFiles; // the jars and the JNLP file
    std::optional<RuntimeSource> runtime;
    bool linkRuntime = false;
    bool exactVersion = false; // a JNLP application needs exactly its Java version
    formats::Dictionary info;
    std::optional<LeanRuntimePlan> leanRuntime; // jlink makes the runtime placed
    std::optional<TrainingPlan> training;       // a start-up cache is made
    std::vector<PlacedResource> resources;      // the icon among them
    std::vector<NativeLibrary> nativeLibraries; // in Contents/MacOS
    std::vector<std::string> warnings;          // for the packager, before the make
    std::vector<PlannedArchive> archives;       // written once the bundle is in place
};

// Throws UsageError with the first thing wrong with the input.
BundlePlan planBundle(const MakeOptions &options, const std::filesystem::path &defaultLauncher);

} // namespace bundle_make
