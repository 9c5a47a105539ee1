// Writing a whole buffer to a descriptor, for the provider's file copies and notes and
// for bundle-make's files.
#pragma once

#include <string_view>

namespace sys {

// Writes all of `bytes`, across partial writes and interrupted calls. False, with errno
// set, when a write fails.
bool writeAll(int fd, std::string_view bytes);

} // namespace sys
