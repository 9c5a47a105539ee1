#include "command/program_arguments.hpp"

namespace command {

void filterProgramArguments(launcher::LaunchState &, platform::Platform &) {}
void expandEnvironment(launcher::LaunchState &, platform::Platform &) {}

} // namespace command

namespace command {
bool isPsnArgument(const std::string &) { return false; }
} // namespace command
