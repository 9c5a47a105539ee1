#include "command/options.hpp"

namespace command {

void readOptions(launcher::LaunchState &, platform::Platform &) {}
void readArgumentsAndMainClass(launcher::LaunchState &, platform::Platform &) {}
void checkMainClass(launcher::LaunchState &, platform::Platform &) {}
void logMainClass(launcher::LaunchState &, platform::Platform &) {}

} // namespace command
