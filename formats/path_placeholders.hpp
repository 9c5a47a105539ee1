// The placeholders an Info.plist value may hold for a path known only at launch:
// "$APP_ROOT" for the bundle and "$JVM_RUNTIME" for the runtime in use. Each is
// replaced exactly as written, left to right, wherever it stands ("$APP_ROOTS" holds
// one; "${APP_ROOT}" none). The launch steps, the Linux provider's reading of the
// bundle's own JVM options and bundle-inspect all expand them here.
#pragma once

#include <string>

namespace formats {

// The placeholders as written in a value.
extern const std::string kAppRootPlaceholder;    // "$APP_ROOT"
extern const std::string kJvmRuntimePlaceholder; // "$JVM_RUNTIME"

// Every exact occurrence of `pattern`, left to right; the inserted text is not
// searched again.
std::string replaceAll(const std::string &text, const std::string &pattern,
                       const std::string &replacement);

// The "$APP_ROOT" placeholder replaced by the bundle path.
std::string expandAppRoot(const std::string &text, const std::string &bundlePath);

// The "$JVM_RUNTIME" placeholder replaced by the runtime's path.
std::string expandJvmRuntime(const std::string &text, const std::string &runtimePath);

// An entry of JVMOptions as the JVM receives it: "$APP_ROOT" replaced first, then
// "$JVM_RUNTIME".
std::string expandOption(const std::string &text, const std::string &bundlePath,
                         const std::string &runtimePath);

} // namespace formats
