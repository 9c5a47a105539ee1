#include "runtime/runtime_selection.hpp"

namespace runtime {

void selectAndLoadRuntime(launcher::LaunchState &, platform::Platform &) {}

} // namespace runtime
