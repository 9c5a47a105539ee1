#pragma GCC diagnostic ignored "-Wunused-parameter" // placeholder until implemented
#include "platform/posix/posix_platform.hpp"

#include <stdexcept>

namespace platform::posix {

PosixPlatform::PosixPlatform() : PosixPlatform("/proc/self/exe") {}
PosixPlatform::PosixPlatform(std::string executablePath) : executablePath_(std::move(executablePath)) {}

std::string PosixPlatform::bundlePath() { throw std::logic_error("bundlePath: not yet"); }
Dictionary PosixPlatform::infoDictionary() { throw std::logic_error("infoDictionary: not yet"); }
std::string PosixPlatform::builtInPlugInsPath() { throw std::logic_error("builtInPlugInsPath: not yet"); }
std::optional<std::string> PosixPlatform::bundleIdentifier() { throw std::logic_error("bundleIdentifier: not yet"); }
std::string PosixPlatform::localizedString(const std::string &key) { throw std::logic_error("localizedString: not yet"); }

} // namespace platform::posix
