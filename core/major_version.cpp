#include "core/major_version.hpp"

#include "formats/value.hpp"

#include <string_view>

namespace core {

namespace {

constexpr std::string_view kVersionCharacters = "0123456789.";

std::string trimToVersionCharacters(const std::string &text) {
    std::size_t first = text.find_first_of(kVersionCharacters);
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_of(kVersionCharacters);
    return text.substr(first, last - first + 1);
}

} // namespace

int extractMajorVersion(const std::optional<std::string> &version) {
    if (!version)
        return 0;
    std::string text = trimToVersionCharacters(*version);
    if (text.starts_with("1."))
        text.erase(0, 2);
    if (std::size_t dot = text.find('.'); dot != std::string::npos)
        text.erase(dot);
    return formats::stringIntValue(text);
}

} // namespace core
