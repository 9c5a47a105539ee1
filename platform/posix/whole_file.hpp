// Reading a small configuration file of the user or the system in one go.
#pragma once

#include <optional>
#include <string>

namespace platform::posix {

// The bytes of a regular file; absent when it cannot be opened or read, or is not a
// regular file (a FIFO or device never blocks the launch). When `problem` is given it
// receives the reason.
std::optional<std::string> readWholeFile(const std::string &path, std::string *problem = nullptr);

} // namespace platform::posix
