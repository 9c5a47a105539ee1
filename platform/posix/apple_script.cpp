#pragma GCC diagnostic ignored "-Wunused-parameter" // placeholder until implemented
#include "platform/posix/posix_platform.hpp"

#include <stdexcept>

namespace platform::posix {

bool PosixPlatform::runAppleScript(const std::string &source) { throw std::logic_error("runAppleScript: not yet"); }

} // namespace platform::posix
