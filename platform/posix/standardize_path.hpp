// The standardized form of a path, as Foundation's stringByStandardizingPath gives it:
// a leading "~" or "~user" expanded, doubled separators and "." components removed,
// a trailing separator dropped, and ".." resolved lexically, but only in absolute
// paths (a relative path keeps it). No symbolic link is resolved.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

// The home folder of a user by name; the empty name means the current user. Absent
// when there is no such user (the tilde then stays as it is).
using HomeLookup = std::function<std::optional<std::string>(std::string_view user)>;

std::string standardizePath(const std::string &path, const HomeLookup &homeOf);

} // namespace platform::posix
