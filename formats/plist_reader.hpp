// Property lists from their bytes: XML or binary, read with libplist and converted to
// the launcher's own value type in one pass.
#pragma once

#include "formats/value.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace formats {

// The value a binary ("bplist00") or XML property list holds; absent when the bytes are
// not one. An XML list may begin with a UTF-8 byte-order mark. Integers are signed 64-bit
// (libplist hands back negative ones in two's complement), keyed-archive UIDs become
// integers, and dictionaries keep the order of the file. Texts must be valid UTF-8, and
// a text libplist would alter is refused instead: a zero character (which would cut it
// short) and a UTF-16 surrogate without its partner (which would be dropped). Also
// absent for lists libplist 2.2.0 cannot read safely: nesting deeper than 512 levels,
// shared objects that would expand past four million nodes, reference cycles.
std::optional<Value> parsePropertyList(const std::string &bytes);

// The same, with why the bytes are not a property list when they are not.
struct PropertyListRead {
    std::optional<Value> value;
    // Empty when the value was read, or when libplist refused the bytes as they are;
    // else what was wrong and where, fit to follow a colon: "the value at
    // JVMMainClassName holds a zero character". A place is a top-level key, followed
    // by ["key"] for an entry of a dictionary inside and [index] for an array item.
    std::string problem;
};
PropertyListRead readPropertyList(const std::string &bytes);

} // namespace formats
