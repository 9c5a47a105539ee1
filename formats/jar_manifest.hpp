// The Class-Path a jar's manifest names, read straight from the zip: the JVM follows
// these entries (relative to the jar's folder) to further jars.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace formats {

// The text of META-INF/MANIFEST.MF in the jar; absent when the jar has none. Throws
// std::runtime_error naming the jar when it cannot be read as a zip file.
std::optional<std::string> readJarManifest(const std::filesystem::path &jar);

// The entries of the main section's Class-Path attribute, in order, as paths: the
// URL escapes (%20) decoded. Empty when there is none.
std::vector<std::string> manifestClassPath(const std::string &manifest);

// Whether a Class-Path entry names a place on its own rather than relative to the jar:
// "/..." or a URL with a scheme such as "file:/...".
bool isAbsoluteClassPathEntry(const std::string &entry);

} // namespace formats
