// A jar's manifest and the names of its entries, read straight from the zip: the JVM
// follows the manifest's Class-Path entries (relative to the jar's folder) to further
// jars, and starts the class its Main-Class names.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// The text of META-INF/MANIFEST.MF in the jar; absent when the jar has none. Throws
// std::runtime_error naming the jar when it cannot be read as a zip file.
std::optional<std::string> readJarManifest(const std::filesystem::path &jar);

// The names of the jar's entries, from its central directory, in order. Throws as
// readJarManifest does.
std::vector<std::string> readJarEntryNames(const std::filesystem::path &jar);

// The value of a main-section attribute such as Main-Class (the name matched without
// regard to case), without the spaces around it; absent when the manifest has none.
std::optional<std::string> manifestAttribute(const std::string &manifest, std::string_view name);

// The entries of the main section's Class-Path attribute, in order, as paths: the
// URL escapes (%20) decoded. Empty when there is none.
std::vector<std::string> manifestClassPath(const std::string &manifest);

// Whether a Class-Path entry names a place on its own rather than relative to the jar:
// "/..." or a URL with a scheme such as "file:/...".
bool isAbsoluteClassPathEntry(const std::string &entry);

} // namespace formats
