#include "formats/path_placeholders.hpp"

namespace formats {

const std::string kAppRootPlaceholder = "$APP_ROOT";
const std::string kJvmRuntimePlaceholder = "$JVM_RUNTIME";

std::string replaceAll(const std::string &text, const std::string &pattern,
                       const std::string &replacement) {
    if (pattern.empty())
        return text;
    std::string result;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(pattern, from)) != std::string::npos;
         from = at + pattern.size()) {
        result.append(text, from, at - from);
        result += replacement;
    }
    result.append(text, from);
    return result;
}

std::string expandAppRoot(const std::string &text, const std::string &bundlePath) {
    return replaceAll(text, kAppRootPlaceholder, bundlePath);
}

std::string expandJvmRuntime(const std::string &text, const std::string &runtimePath) {
    return replaceAll(text, kJvmRuntimePlaceholder, runtimePath);
}

std::string expandOption(const std::string &text, const std::string &bundlePath,
                         const std::string &runtimePath) {
    return expandJvmRuntime(expandAppRoot(text, bundlePath), runtimePath);
}

} // namespace formats
