// Running a program as a child process from a test: exactly the given environment,
// standard input from /dev/null, both outputs collected in full, and a deadline.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ChildOutcome {
    int exitStatus = -1; // -1 when the child ended by a signal or was killed
    int signal = 0;
    bool timedOut = false;
    std::string standardOutput;
    std::string standardError;
};

// Starts `program` (looked up on PATH when it holds no "/") with `argv` and the
// "NAME=value" entries of `environment`, in `directory` when given. Kills it at the
// deadline. Throws std::runtime_error when it cannot be started.
ChildOutcome runChild(const std::string &program, const std::vector<std::string> &argv,
                      const std::vector<std::string> &environment,
                      const std::optional<std::string> &directory,
                      std::chrono::milliseconds timeout);

} // namespace testing_support
