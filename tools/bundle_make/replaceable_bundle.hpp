// Whether --replace may take the place of what is at the output: replacing deletes the
// old folder whole, so only what is recognisably an application bundle is replaced.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace bundle_make {

// Why the existing `output` is not a bundle to replace, in words that follow its path;
// absent when it is one: a folder (not a link) holding Contents and nothing else,
// whose Contents holds an Info.plist and nothing but what bundles hold (MacOS, Java,
// Resources, PlugIns, Frameworks, a code signature and the like).
std::optional<std::string> whyNotReplaceable(const std::filesystem::path &output);

} // namespace bundle_make
