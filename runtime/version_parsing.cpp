#include "runtime/version_parsing.hpp"

#include "platform/value.hpp"

#include <stdexcept>
#include <string_view>

namespace runtime {

namespace {

constexpr std::string_view kVersionCharacters = "0123456789.";
constexpr std::string_view kJreMarker = "java version \"";
constexpr std::string_view kJdkMarkerWithOne = "jdk1.";
constexpr std::string_view kJdkMarkerWithDash = "jdk-";

std::string trimToVersionCharacters(const std::string &text) {
    std::size_t first = text.find_first_of(kVersionCharacters);
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_of(kVersionCharacters);
    return text.substr(first, last - first + 1);
}

} // namespace

std::string trimWhiteSpace(const std::string &text) {
    constexpr std::string_view space = " \t\n\r\v\f";
    std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

int extractMajorVersion(const std::optional<std::string> &version) {
    if (!version)
        return 0;
    std::string text = trimToVersionCharacters(*version);
    if (text.starts_with("1."))
        text.erase(0, 2);
    if (std::size_t dot = text.find('.'); dot != std::string::npos)
        text.erase(dot);
    return platform::stringIntValue(text);
}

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
                                 trimWhiteSpace(standardOutput) + "'");
    return standardOutput.substr(start, end - start);
}

bool versionQualifies(int found, int required, bool exactVersion) {
    return exactVersion ? found == required : found >= required;
}

} // namespace runtime
