// User defaults on Linux are the application's own Java preferences: what it stores
// with java.util.prefs under /com/example/viewer is what the launcher reads for the
// key "/com/example/viewer/" (as on macOS, where the JDK keeps the same node in the
// application's defaults).
#include "platform/posix/java_prefs.hpp"
#include "platform/posix/posix_platform.hpp"

namespace platform::posix {

std::optional<Dictionary> PosixPlatform::userDefaultsDictionary(const std::string &key) {
    // Without an absolute home folder there is no store to read (a relative one would
    // be looked up in whatever the working folder is).
    const std::string home = homeDirectory();
    if (!home.starts_with('/'))
        return std::nullopt;
    return readJavaPrefsNode(javaPrefsUserRoot(home), key,
                             [this](const std::string &line) { log(line); });
}

} // namespace platform::posix
