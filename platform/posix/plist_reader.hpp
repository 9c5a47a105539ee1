// Property lists from their bytes: XML or binary, read with libplist and converted to
// the launcher's own value type in one pass.
#pragma once

#include "platform/value.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

// The value a binary ("bplist00") or XML property list holds; absent when the bytes are
// not one. An XML list may begin with a UTF-8 byte-order mark. Integers are signed 64-bit
// (libplist hands back negative ones in two's complement), keyed-archive UIDs become
// integers, and dictionaries keep the order of the file. Texts must be valid UTF-8.
// Also absent for lists libplist 2.2.0 cannot read safely: nesting deeper than 512
// levels, shared objects that would expand past four million nodes, reference cycles,
// a zero character in a text.
std::optional<Value> parsePropertyList(const std::string &bytes);

} // namespace platform::posix
