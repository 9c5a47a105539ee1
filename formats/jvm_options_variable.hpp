// The JVM's reading of the environment variables it takes options from
// (JAVA_TOOL_OPTIONS, _JAVA_OPTIONS): options are separated by white space, and a
// part in single or double quotes keeps its spaces, the quotes themselves dropped
// ("-Dname='a b'" is -Dname=a b).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// The options of such a variable's value; absent when a quote is not closed, which
// the JVM refuses to start with.
std::optional<std::vector<std::string>> splitJvmOptionsVariable(std::string_view value);

} // namespace formats
