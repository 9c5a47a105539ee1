// The launch-context system properties (standard folders, the user's home,
// the sandbox flag, the modifier keys held now).
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace command {

void addLaunchContextProperties(core::LaunchState &state, platform::Platform &platform);

std::optional<std::string> addDirectoryToSystemArguments(platform::Platform &platform,
                                                         platform::StandardFolder folder,
                                                         platform::FolderDomain domain,
                                                         const std::string &name,
                                                         std::vector<core::Entry> &list);
void addModifierFlagToSystemArguments(std::uint64_t mask, const std::string &name,
                                      std::uint64_t flags, std::vector<core::Entry> &list);

} // namespace command
