#include "runtime/java_search.hpp"

namespace runtime {

int extractMajorVersion(const std::optional<std::string> &) { return 0; }
std::optional<std::string> findJavaDylib(platform::Platform &, const std::optional<std::string> &,
                                         bool, bool, bool, bool) {
    return std::nullopt;
}
std::optional<std::string> findJREDylib(platform::Platform &, int, bool, bool) {
    return std::nullopt;
}
std::optional<std::string> findJDKDylib(platform::Platform &, int, bool, bool) {
    return std::nullopt;
}

} // namespace runtime
