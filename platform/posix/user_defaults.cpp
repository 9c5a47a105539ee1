// User defaults on Linux are the application's own Java preferences: what it stores
// with java.util.prefs under /com/example/viewer is what the launcher reads for the
// key "/com/example/viewer/" (as on macOS, where the JDK keeps the same node in the
// application's defaults).
#include "platform/posix/java_prefs.hpp"
#include "platform/posix/posix_platform.hpp"

namespace platform::posix {

std::optional<Dictionary> PosixPlatform::userDefaultsDictionary(const std::string &key) {
    return readJavaPrefsNode(javaPrefsUserRoot(homeDirectory()), key,
                             [this](const std::string &line) { log(line); });
}

} // namespace platform::posix
