// Strings files (Localizable.strings): a dictionary of texts, stored as a binary or XML
// property list or as old-style "key" = "value"; text, in any of the Unicode encodings
// Foundation recognises.
#pragma once

#include "formats/value.hpp"

#include <string>

namespace formats {

// The texts of a strings file. The encoding is told by a byte-order mark (UTF-8,
// UTF-16LE/BE, UTF-32LE/BE); without one, a zero byte among the first two means UTF-16,
// otherwise the text is UTF-8. The forms are tried in Foundation's order: binary
// property list, XML property list, old-style text. Throws std::runtime_error naming the
// file (and, for old-style text, the line) when the bytes are none of them, or when a
// property list is not a dictionary of texts. An empty file is an empty dictionary.
Dictionary parseStringsFile(const std::string &bytes, const std::string &fileName);

} // namespace formats
