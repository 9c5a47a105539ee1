// Running the runtime's own tools and the training run of a bundle as child processes,
// with what they write kept for the packager's messages.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bundle_make {

struct ChildResult {
    int exitStatus = -1; // -1 when a signal ended the child
    bool stoppedByUs = false;
    std::string standardOutput;
    std::string standardError;
};

struct ChildRequest {
    std::vector<std::string> argv; // argv[0] is a path, not looked up on PATH
    std::optional<std::filesystem::path> directory;
    // Variables set over bundle-make's own environment.
    std::vector<std::pair<std::string, std::string>> environment;
    // After this many seconds the child is asked to end (SIGTERM), and three minutes
    // later made to, with all it started (SIGKILL).
    std::optional<int> stopAfterSeconds;
};

// Runs the child with standard input from /dev/null and its output captured. Throws
// std::system_error when it cannot be started.
ChildResult runChild(const ChildRequest &request);

// The last lines of a child's output, for a message.
std::string lastLines(const std::string &text, std::size_t count);

} // namespace bundle_make
