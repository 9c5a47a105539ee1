// A Java runtime's release file: the text file `release` at the top of its home, one
// KEY="value" a line, which every JDK since 9 (and most builds of 8) carries. Both the
// system Java search and the Linux stand-in for java_home read the version from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace formats {

// The name of the file inside a runtime home.
inline constexpr const char *kJavaReleaseFile = "release";

// The value of the JAVA_VERSION line ("21.0.1", "1.8.0_292"), its double quotes
// taken off; absent when there is no such line or its value is empty.
std::optional<std::string> javaReleaseVersion(std::string_view releaseText);

} // namespace formats
