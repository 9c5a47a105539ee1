#include "runtime/version_parsing.hpp"

#include "core/text.hpp"

#include <stdexcept>
#include <string_view>

namespace runtime {

namespace {

constexpr std::string_view kJreMarker = "java version \"";
constexpr std::string_view kJdkMarkerWithOne = "jdk1.";
constexpr std::string_view kJdkMarkerWithDash = "jdk-";

} // namespace

std::optional<std::string> jreVersionText(const std::string &standardError) {
    std::size_t marker = standardError.find(kJreMarker);
    if (marker == std::string::npos)
        return std::nullopt;
    std::size_t start = marker + kJreMarker.size();
    std::size_t end = standardError.find('"', start);
    if (end == std::string::npos)
        throw std::runtime_error("the version after 'java version \"' has no closing "
                                 "double quote in the output of java -version");
    return standardError.substr(start, end - start);
}

std::optional<std::string> jdkVersionText(const std::string &standardOutput) {
    std::size_t start;
    if (std::size_t at = standardOutput.find(kJdkMarkerWithOne); at != std::string::npos)
        start = at + kJdkMarkerWithOne.size() - 2; // the version begins at its "1."
    else if (std::size_t dash = standardOutput.find(kJdkMarkerWithDash); dash != std::string::npos)
        start = dash + kJdkMarkerWithDash.size();
    else
        return std::nullopt;
    std::size_t end = standardOutput.find('/', start);
    if (end == std::string::npos)
        throw std::runtime_error("no \"/\" follows the JDK version in the output of java_home: '" +
                                 core::trimWhiteSpace(standardOutput) + "'");
    return standardOutput.substr(start, end - start);
}

bool versionQualifies(int found, int required, bool exactVersion) {
    return exactVersion ? found == required : found >= required;
}

} // namespace runtime
