#pragma GCC diagnostic ignored "-Wunused-parameter" // placeholder until implemented
#include "platform/posix/posix_platform.hpp"

#include <stdexcept>

namespace platform::posix {

std::optional<std::uint64_t> PosixPlatform::modifierFlags() { throw std::logic_error("modifierFlags: not yet"); }

} // namespace platform::posix
