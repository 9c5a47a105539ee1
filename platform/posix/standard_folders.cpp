#pragma GCC diagnostic ignored "-Wunused-parameter" // placeholder until implemented
#include "platform/posix/posix_platform.hpp"

#include <stdexcept>

namespace platform::posix {

std::vector<std::string> PosixPlatform::searchPathForDirectories(std::uint64_t folder, std::uint64_t domain) { throw std::logic_error("searchPathForDirectories: not yet"); }
std::optional<std::string> PosixPlatform::userDatabaseHome() { throw std::logic_error("userDatabaseHome: not yet"); }

} // namespace platform::posix
