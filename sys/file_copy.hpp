// Copying a file into a new private file, for the JNLP file's temporary copy on both
// platforms: the copy is the user's alone (mode 0600) whatever the source's mode, and
// nothing already at the destination is followed or overwritten.
#pragma once

#include <optional>
#include <string>

namespace sys {

// Copies the regular file at `from` (links followed) to a new file at `to`, created
// exclusively with mode 0600 and never through a link. Absent on success; otherwise a
// description in the shape Foundation gives its file errors, naming the file, and
// nothing is left at `to`.
std::optional<std::string> copyToNewFile(const std::string &from, const std::string &to);

} // namespace sys
