#include "command/class_path.hpp"

namespace command {

void startClassPath(launcher::LaunchState &, platform::Platform &) {}
void assembleClassPath(launcher::LaunchState &, platform::Platform &) {}

} // namespace command
