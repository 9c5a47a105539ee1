// Running the runtime's own tools and the training run of a bundle as children of
// bundle-make, so that stopping bundle-make ends them too; and what they wrote, cut
// down for the packager's messages.
#pragma once

#include "sys/child_process.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace bundle_make {

// Runs the child in a process group of its own. Should bundle-make be asked to stop
// while it runs (Ctrl-C, SIGTERM, a closed terminal), the child and all it started
// are ended and Stopped is thrown, so that the staging folder is removed on the way
// out. Throws sys::ChildProcessError when the child cannot be started or waited for.
sys::ChildResult runStoppable(sys::ChildRequest request);
// The same with only the argument vector (arguments[0] the program's path).
sys::ChildResult runStoppable(std::vector<std::string> arguments);

// The last lines of a child's output, for a message.
std::string lastLines(const std::string &text, std::size_t count);

} // namespace bundle_make
