// The text of an argument file (bundle-make @FILE): the arguments it holds, in order.
#pragma once

#include <string>
#include <vector>

namespace formats {

// Arguments are separated by white space (spaces, tabs, line ends). Inside '...'
// every character is kept as it is; inside "..." too, except that \" and \\ stand for
// " and \. Quoted and unquoted pieces next to each other make one argument, and ''
// or "" alone an empty one. A # that begins an argument starts a comment to the end of
// the line. Throws std::runtime_error naming the line of a quote left open, or of a
// NUL byte.
std::vector<std::string> splitArgumentFile(const std::string &text);

} // namespace formats
