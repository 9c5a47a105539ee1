// Log lines in the launcher's two forms: the debug log line ("<tag> <message>") and
// the message alone.
#pragma once

#include "platform/platform.hpp"

#include <string>

namespace core {

// The writers' tags: each function's C signature text.
inline constexpr const char *kLaunchTag = "int launch(char *, int, char **)";
inline constexpr const char *kFindJavaDylibTag =
    "NSString *findJavaDylib(NSString *, _Bool, _Bool, _Bool, _Bool)";
inline constexpr const char *kFindJREDylibTag = "NSString *findJREDylib(int, _Bool, _Bool)";
inline constexpr const char *kFindJDKDylibTag = "NSString *findJDKDylib(int, _Bool, _Bool)";
inline constexpr const char *kTmpFileTag = "const char *tmpFile()";

inline void debugLog(platform::Platform &platform, const char *tag, const std::string &message) {
    platform.log(std::string(tag) + " " + message);
}

// A debug log line written only when debugging is on.
inline void debugLogIf(bool isDebugging, platform::Platform &platform, const char *tag,
                       const std::string &message) {
    if (isDebugging)
        debugLog(platform, tag, message);
}

} // namespace core
