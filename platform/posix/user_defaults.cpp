#pragma GCC diagnostic ignored "-Wunused-parameter" // placeholder until implemented
#include "platform/posix/posix_platform.hpp"

#include <stdexcept>

namespace platform::posix {

std::optional<Dictionary> PosixPlatform::userDefaultsDictionary(const std::string &key) { throw std::logic_error("userDefaultsDictionary: not yet"); }

} // namespace platform::posix
