#pragma GCC diagnostic ignored "-Wunused-parameter" // placeholder until implemented
#include "platform/posix/posix_platform.hpp"

#include <stdexcept>

namespace platform::posix {

void PosixPlatform::log(const std::string &message) { throw std::logic_error("log: not yet"); }
void PosixPlatform::showCriticalAlert(const std::string &message) { throw std::logic_error("showCriticalAlert: not yet"); }

} // namespace platform::posix
