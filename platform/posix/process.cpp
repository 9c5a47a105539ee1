#pragma GCC diagnostic ignored "-Wunused-parameter" // placeholder until implemented
#include "platform/posix/posix_platform.hpp"

#include <stdexcept>

namespace platform::posix {

unsigned PosixPlatform::userId() { throw std::logic_error("userId: not yet"); }
long PosixPlatform::processId() { throw std::logic_error("processId: not yet"); }
bool PosixPlatform::changeDirectory(const std::string &path) { throw std::logic_error("changeDirectory: not yet"); }
std::vector<std::pair<std::string, std::string>> PosixPlatform::environment() { throw std::logic_error("environment: not yet"); }
bool PosixPlatform::setEnvironment(const std::string &name, const std::string &value) { throw std::logic_error("setEnvironment: not yet"); }
void PosixPlatform::unsetEnvironment(const std::string &name) { throw std::logic_error("unsetEnvironment: not yet"); }
TaskOutput PosixPlatform::runTask(const std::string &path, const std::vector<std::string> &args) { throw std::logic_error("runTask: not yet"); }
void * PosixPlatform::openLibrary(const std::string &path) { throw std::logic_error("openLibrary: not yet"); }
void * PosixPlatform::findSymbol(void *library, const std::string &name) { throw std::logic_error("findSymbol: not yet"); }

} // namespace platform::posix
