#pragma GCC diagnostic ignored "-Wunused-parameter" // placeholder until implemented
#include "platform/posix/posix_platform.hpp"

#include <stdexcept>

namespace platform::posix {

FileKind PosixPlatform::fileKind(const std::string &path) { throw std::logic_error("fileKind: not yet"); }
std::optional<std::vector<std::string>> PosixPlatform::directoryContents(const std::string &path) { throw std::logic_error("directoryContents: not yet"); }
bool PosixPlatform::removeFile(const std::string &path) { throw std::logic_error("removeFile: not yet"); }
std::optional<std::string> PosixPlatform::copyFile(const std::string &from, const std::string &to) { throw std::logic_error("copyFile: not yet"); }
std::optional<std::string> PosixPlatform::createUniqueFile(const std::string &pathTemplate, int suffixLength) { throw std::logic_error("createUniqueFile: not yet"); }
std::string PosixPlatform::temporaryDirectory() { throw std::logic_error("temporaryDirectory: not yet"); }
std::string PosixPlatform::homeDirectory() { throw std::logic_error("homeDirectory: not yet"); }
std::string PosixPlatform::standardizePath(const std::string &path) { throw std::logic_error("standardizePath: not yet"); }

} // namespace platform::posix
