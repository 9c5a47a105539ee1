// Property-list values written as an XML or binary property list, the forms both
// libplist and Foundation read. The counterpart of plist_reader.
#pragma once

#include "formats/value.hpp"

#include <string>

namespace formats {

enum class PlistFormat { Xml, Binary };

// The document for a value (XML with its <?xml?> declaration and plist DOCTYPE).
// Throws std::runtime_error when libplist cannot write it.
std::string writePropertyList(const Value &root, PlistFormat format);

} // namespace formats
