// What a start-up cache was made from: beside Contents/Resources/Java.aot (or .jsa),
// bundle-make keeps Java.aot.inputs, one line per jar of Contents/Java and for the
// runtime's module image, one with each jar's modification time, and one for the cache
// itself (formats/cache_inputs_list.hpp). A Java 24+ JVM does not check whether a jar
// changed since its cache was made, and serves the old classes; bundle-inspect compares
// the bundle with this list and reports what changed. The times are the launch's to
// compare (command/startup_cache.hpp).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bundle_files {

// Writes <cache>.inputs for the bundle's jars, runtime and cache as they are now.
void writeCacheInputs(const std::filesystem::path &bundle, const std::filesystem::path &cache);

// What changed since the caches in Contents/Resources were made, in words for the
// packager; empty when nothing changed or no list is there. The cache's own line is
// left to the launch, which checks it (command/startup_cache.hpp).
std::vector<std::string> changedCacheInputs(const std::filesystem::path &bundle);

} // namespace bundle_files
