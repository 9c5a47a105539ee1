#include "formats/jvm_options_variable.hpp"

namespace formats {

namespace {

// The C locale's white space, which the JVM separates options by.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::optional<std::vector<std::string>> splitJvmOptionsVariable(std::string_view value) {
    std::vector<std::string> options;
    std::size_t at = 0;
    while (true) {
        while (at < value.size() && isSpace(value[at]))
            ++at;
        if (at == value.size())
            return options;
        std::string option;
        while (at < value.size() && !isSpace(value[at])) {
            const char c = value[at++];
            if (c != '\'' && c != '"') {
                option += c;
                continue;
            }
            const std::size_t close = value.find(c, at);
            if (close == std::string_view::npos)
                return std::nullopt;
            option.append(value.substr(at, close - at));
            at = close + 1;
        }
        options.push_back(std::move(option));
    }
}

} // namespace formats
