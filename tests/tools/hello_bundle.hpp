// The demo application as a packager bundles it: a bundle made by a given bundle-make
// around the demo jar, on the machine's JDK mirrored by links, and what it printed.
#pragma once

#include "tool_run.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace tools_test {

// Makes <bundle> (named after its file name without .app) with `bundleMake`.
ToolRun makeHelloBundle(const std::string &bundleMake, const std::filesystem::path &bundle,
                        const std::vector<std::string> &moreOptions = {});

// What a launch of the demo application prints when it ran on a real JVM with the
// argument "one".
inline constexpr const char *kHelloRanWithOne = "arguments:         [one]";

} // namespace tools_test
