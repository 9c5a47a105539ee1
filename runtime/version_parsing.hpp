// Where the version text stands in the outputs of the two system tools that report
// one, and whether a found version meets the requirement.
#pragma once

#include <optional>
#include <string>

namespace runtime {

// The version text in the standard error of `java -version`: what follows the first
// `java version "` up to the next double quote. Absent when the marker is missing;
// throws std::runtime_error when no closing double quote follows it.
std::optional<std::string> jreVersionText(const std::string &standardError);

// The version text in the standard output of java_home: from the "1." of the first
// "jdk1.", else from just after the first "jdk-" that a digit follows, up to the next
// "/". Absent when neither marker is there; throws std::runtime_error when no "/"
// follows the start.
std::optional<std::string> jdkVersionText(const std::string &standardOutput);

// The runtime home a JRE probe names in its standard error, in the form java prints
// its settings: a line "java.home = /path" (white space around it allowed). Absent
// when there is no such line or its value is not an absolute path; the applet
// plug-in's own java prints none, and its home is the fixed one.
std::optional<std::string> jreHomeText(const std::string &standardError);

// Whether a runtime of major version `found` meets the requirement: equal to it when
// `exactVersion`, otherwise at least it.
bool versionQualifies(int found, int required, bool exactVersion);

} // namespace runtime
