// Running a program the way the tests run everything they start: with exactly the
// environment the test gives, nothing of the test's own, and a deadline.
#pragma once

#include "sys/child_process.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Runs `program` with the argument vector `arguments` (whose first entry is the name
// the program sees), the "NAME=value" entries of `environment` as its whole
// environment, in `directory` when given, and asked to end at `deadline`. A `program`
// without a "/" is looked up in the folders of the test's PATH, as a shell would;
// when there is none, starting it fails, naming it.
sys::ChildResult runIsolated(const std::string &program, const std::vector<std::string> &arguments,
                             const std::vector<std::string> &environment,
                             const std::optional<std::string> &directory,
                             std::chrono::milliseconds deadline);

} // namespace testing_support
