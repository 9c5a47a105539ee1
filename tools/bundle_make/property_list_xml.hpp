// Property-list values written as an XML property list, the form both libplist and
// Foundation read.
#pragma once

#include "platform/value.hpp"

#include <string>

namespace bundle_make {

// The XML document for a value, with its <?xml?> declaration and plist DOCTYPE.
std::string xmlPropertyList(const platform::Value &root);

} // namespace bundle_make
