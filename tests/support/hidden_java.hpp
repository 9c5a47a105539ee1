// Running a child with the machine's Java runtimes out of sight, for tests whose
// outcome needs a system search that finds nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The command words that run the rest of a command line where the system search can
// find no Java: in a private mount namespace, an empty tmpfs over each of the folders
// the Linux stand-ins take Java homes from, with PATH set to /usr/bin:/bin. Empty when
// this machine has no Java to hide. Absent when the Java cannot be hidden here (a
// private mount namespace needs root and unshare); `whyNot` then says why.
std::optional<std::vector<std::string>> hideSystemJava(std::string &whyNot);

// Whether a command can run in a private mount namespace of its own (unshare -m, as
// root): absent when it can, else why not.
std::optional<std::string> whyNoPrivateMountNamespace();

} // namespace testing_support
