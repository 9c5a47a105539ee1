// Running a tool as a child process: standard input on a fresh pipe that is closed at
// once (the tool never reads the launcher's own input), standard output and standard
// error captured separately and in full.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

struct ProcessResult {
    // The exit status when the tool exited; absent when a signal ended it.
    std::optional<int> exitStatus;
    std::string standardOutput;
    std::string standardError;
};

// Runs the executable at `path` with `args` (argv[0] is the path itself) in the
// launcher's environment and waits until it has exited and both outputs are read.
// Throws std::runtime_error naming the tool when it cannot be started or waited for.
ProcessResult runProcess(const std::string &path, const std::vector<std::string> &args);

// The first executable file called `name` in the folders of a PATH value; absent when
// there is none. Relative and empty entries are skipped, so nothing is ever taken
// from the current folder.
std::optional<std::string> findExecutable(std::string_view name, std::string_view searchPath);
// The same with the process's PATH (the system's default path when it is unset).
std::optional<std::string> findExecutableOnPath(std::string_view name);

} // namespace sys
