// The English texts of the six keys whose text the launcher shows when a launch fails,
// as the bundle's Contents/Resources/en.lproj/Localizable.strings.
#pragma once

#include <string>

namespace bundle_make {

// Old-style strings text in UTF-8. The two version keys hold one %d for the major
// version; `exactVersion` words them for a bundle that needs exactly that version (a
// JNLP application) rather than that version or later.
std::string localizableStrings(bool exactVersion);

} // namespace bundle_make
