#include "formats/java_release.hpp"

namespace formats {

namespace {

constexpr std::string_view kVersionKey = "JAVA_VERSION=";
constexpr std::string_view kBlanks = " \t\r";

std::string_view trimmed(std::string_view text) {
    std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

} // namespace

std::optional<std::string> javaReleaseVersion(std::string_view releaseText) {
    if (releaseText.size() >= kJavaReleaseReadLength && !releaseText.ends_with('\n'))
        releaseText = releaseText.substr(0, releaseText.rfind('\n') + 1);
    std::size_t start = 0;
    while (start < releaseText.size()) {
        std::size_t end = releaseText.find('\n', start);
        if (end == std::string_view::npos)
            end = releaseText.size();
        std::string_view line = releaseText.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with(kVersionKey))
            continue;
        std::string_view value = trimmed(line.substr(kVersionKey.size()));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.empty())
            return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

} // namespace formats
