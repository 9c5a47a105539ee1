// Paths as text: joining a folder and a name the one way every layer uses, the
// provider's included. Nothing here touches the file system.
#pragma once

#include <string>
#include <vector>

namespace sys {

// stringByAppendingPathComponent: joins with exactly one "/" (a trailing "/" of the
// base is not doubled; an empty base gives the component alone).
std::string appendPathComponent(const std::string &base, const std::string &component);

// The elements of a class path joined by ":", the empty ones left out: the JVM reads an
// empty element as its working directory.
std::vector<std::string> classPathElements(const std::string &classPath);

} // namespace sys
