// Writing a whole buffer, or all a descriptor holds, to a descriptor, for the
// provider's file copies and notes and for bundle-make's files.
#pragma once

#include <optional>
#include <string_view>

namespace sys {

// Writes all of `bytes`, across partial writes and interrupted calls. False, with errno
// set, when a write fails.
bool writeAll(int fd, std::string_view bytes);

struct CopyFailure {
    bool reading; // the read from the source failed, else the write
    int error;    // its errno
};

// Copies everything `from` still holds to `to`, across partial writes and interrupted
// calls; absent when it all arrived, else which side failed and why.
std::optional<CopyFailure> copyAll(int from, int to);

} // namespace sys
