#include "command/jnlp_mode.hpp"

namespace command {

void applyJnlpMode(launcher::LaunchState &, platform::Platform &) {}

} // namespace command

namespace command {
std::optional<std::string> tmpFile(platform::Platform &) { return std::nullopt; }
} // namespace command
