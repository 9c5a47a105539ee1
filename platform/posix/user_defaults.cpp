// User defaults on Linux are the application's own Java preferences: what it stores
// with java.util.prefs under /com/example/viewer is what the launcher reads for the
// key "/com/example/viewer/" (as on macOS, where the JDK keeps the same node in the
// application's defaults), in the store that application's JVM uses.
#include "platform/posix/java_prefs.hpp"
#include "platform/posix/posix_platform.hpp"

#include <cstdlib>

namespace platform::posix {

std::optional<formats::Dictionary>
PosixPlatform::userDefaultsDictionary(const std::string &key,
                                      const std::vector<std::string> &jvmOptions) {
    // The store is where the application's JVM keeps it: under the folder its options
    // name for java.util.prefs.userRoot or user.home, else under the home folder of the
    // user database, which is not HOME's when the two differ.
    const char *home = std::getenv("HOME");
    const auto root =
        javaPrefsUserRootFor(jvmSystemProperties(jvmOptions), userDatabaseHome(),
                             home && *home ? std::optional<std::string>(home) : std::nullopt);
    if (!root)
        return std::nullopt;
    return readJavaPrefsNode(*root, key, [this](const std::string &line) { log(line); });
}

} // namespace platform::posix
