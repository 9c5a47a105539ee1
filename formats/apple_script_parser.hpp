// The one AppleScript form the Linux provider understands:
//
//     do shell script "<string literal>" with administrator privileges
//
// Keywords are matched without regard to case, as AppleScript does, and may be
// separated by any run of spaces and tabs; white space may surround the whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace formats {

// The value of an AppleScript string literal's content (the text between its quotes):
// \\ \" \n \r \t are unescaped, any other character stands for itself. Absent when a
// backslash is followed by anything else, a bare double quote appears, or the value
// would hold a zero byte (no shell command can carry one).
std::optional<std::string> unescapeAppleScriptString(std::string_view content);

// The shell command of a privileged `do shell script` source; absent for any other
// source or a malformed literal.
std::optional<std::string> privilegedShellCommand(std::string_view source);

} // namespace formats
