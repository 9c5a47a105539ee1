// A Java runtime's release file: the text file `release` at the top of its home, one
// KEY="value" a line, which every JDK since 9 (and most builds of 8) carries. Both the
// system Java search and the Linux stand-in for java_home read the version from it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

// The name of the file inside a runtime home.
inline constexpr const char *kJavaReleaseFile = "release";

// How much of a release file is read for the version. Real ones hold a few KB with the
// JAVA_VERSION line among the first, so a home whose release file is gigabytes long
// costs no more than this.
inline constexpr std::size_t kJavaReleaseReadLength = std::size_t{64} * 1024;

// The value of the JAVA_VERSION line ("21.0.1", "1.8.0_292"), its double quotes
// taken off; absent when there is no such line or its value is empty. `releaseText`
// is the file, or its first kJavaReleaseReadLength bytes: a last line that reaches
// that length without a line end may have been cut there, and is not read.
std::optional<std::string> javaReleaseVersion(std::string_view releaseText);

} // namespace formats
