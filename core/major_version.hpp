// The major version of a Java version text. The runtime selection, the system search
// and the packager tools all read JVMVersion by this one rule.
#pragma once

#include <optional>
#include <string>

namespace core {

// A version text's major version: "1.8.0_231" -> 8, "11.0.2" -> 11, "9-ea" -> 9,
// absent -> 0. Characters other than digits and "." are dropped from both ends, a
// leading "1." is dropped, and what stands before the first "." is read as a decimal
// integer (NSString intValue: no digits give 0, out-of-range values are clamped).
int extractMajorVersion(const std::optional<std::string> &version);

} // namespace core
