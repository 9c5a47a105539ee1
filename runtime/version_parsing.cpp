#include "runtime/version_parsing.hpp"

#include "core/text.hpp"

#include <stdexcept>
#include <string_view>

namespace runtime {

namespace {

constexpr std::string_view kJreMarker = "java version \"";
constexpr std::string_view kJdkMarkerWithOne = "jdk1.";
constexpr std::string_view kJdkMarkerWithDash = "jdk-";

constexpr std::string_view kJavaHomeSetting = "java.home = ";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The first "jdk-" that a digit follows. Linux folder names carry "jdk-" before other
// words ("java-17-openjdk-amd64"), which are no version.
std::size_t findDashMarker(const std::string &text) {
    for (std::size_t at = text.find(kJdkMarkerWithDash); at != std::string::npos;
         at = text.find(kJdkMarkerWithDash, at + 1)) {
        std::size_t next = at + kJdkMarkerWithDash.size();
        if (next < text.size() && isDigit(text[next]))
            return at;
    }
    return std::string::npos;
}

} // namespace

std::optional<std::string> jreHomeText(const std::string &standardError) {
    std::size_t start = 0;
    while (start < standardError.size()) {
        std::size_t end = standardError.find('\n', start);
        if (end == std::string::npos)
            end = standardError.size();
        std::string line = core::trimWhiteSpace(standardError.substr(start, end - start));
        start = end + 1;
        if (!line.starts_with(kJavaHomeSetting))
            continue;
        std::string home = core::trimWhiteSpace(line.substr(kJavaHomeSetting.size()));
        if (home.starts_with('/'))
            return home;
        return std::nullopt;
    }
    return std::nullopt;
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
    else if (std::size_t dash = findDashMarker(standardOutput); dash != std::string::npos)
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
