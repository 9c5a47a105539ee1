// Finding a program by name in the folders of a PATH value, as a shell would, but
// never in the current folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sys {

// The first executable file called `name` in the folders of a PATH value; absent when
// there is none. Relative and empty entries are skipped, so nothing is ever taken
// from the current folder.
std::optional<std::string> findExecutable(std::string_view name, std::string_view searchPath);
// The same with the process's PATH (the system's default path when it is unset).
std::optional<std::string> findExecutableOnPath(std::string_view name);

} // namespace sys
