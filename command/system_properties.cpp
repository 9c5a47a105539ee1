#include "command/system_properties.hpp"

namespace command {

void addLaunchContextProperties(launcher::LaunchState &, platform::Platform &) {}

} // namespace command

namespace command {
std::optional<std::string> addDirectoryToSystemArguments(platform::Platform &, std::uint64_t,
                                                         std::uint64_t, const std::string &,
                                                         std::vector<std::string> &) {
    return std::nullopt;
}
void addModifierFlagToSystemArguments(std::uint64_t, const std::string &, std::uint64_t,
                                      std::vector<std::string> &) {}
} // namespace command
