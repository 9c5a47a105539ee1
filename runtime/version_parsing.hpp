// Reading Java version texts: the major version of a version text, and where the
// version text stands in the outputs of the two system tools that report one.
#pragma once

#include <optional>
#include <string>

namespace runtime {

// A version text's major version: "1.8.0_231" -> 8, "11.0.2" -> 11, "9-ea" -> 9,
// absent -> 0. Characters other than digits and "." are dropped from both ends, a
// leading "1." is dropped, and what stands before the first "." is read as a decimal
// integer (NSString intValue: no digits give 0, out-of-range values are clamped).
int extractMajorVersion(const std::optional<std::string> &version);

// The version text in the standard error of `java -version`: what follows the first
// `java version "` up to the next double quote. Absent when the marker is missing;
// throws std::runtime_error when no closing double quote follows it.
std::optional<std::string> jreVersionText(const std::string &standardError);

// The version text in the standard output of java_home: from the "1." of the first
// "jdk1.", else from just after the first "jdk-", up to the next "/". Absent when
// neither marker is there; throws std::runtime_error when no "/" follows the start.
std::optional<std::string> jdkVersionText(const std::string &standardOutput);

// The text without white space and line breaks at either end.
std::string trimWhiteSpace(const std::string &text);

// Whether a runtime of major version `found` meets the requirement: equal to it when
// `exactVersion`, otherwise at least it.
bool versionQualifies(int found, int required, bool exactVersion);

} // namespace runtime
