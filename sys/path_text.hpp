// Paths as text: joining a folder and a name the one way every layer uses, the
// provider's included. Nothing here touches the file system.
#pragma once

#include <string>

namespace sys {

// stringByAppendingPathComponent: joins with exactly one "/" (a trailing "/" of the
// base is not doubled; an empty base gives the component alone).
std::string appendPathComponent(const std::string &base, const std::string &component);

} // namespace sys
