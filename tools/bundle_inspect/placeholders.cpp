#include "tools/bundle_inspect/placeholders.hpp"

#include <cctype>
#include <string_view>

namespace inspect {

namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The length of the integer conversion at format[at] == '%', or 0.
std::size_t conversionLength(const std::string &format, std::size_t at) {
    std::size_t i = at + 1;
    std::size_t digits = i;
    while (digits < format.size() && isDigit(format[digits]))
        ++digits;
    if (digits > i && digits < format.size() && format[digits] == '$')
        i = digits + 1;
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
        ++i;
    while (i < format.size() && isDigit(format[i]))
        ++i;
    while (i < format.size() &&
           std::string_view("hlqjzt").find(format[i]) != std::string_view::npos)
        ++i;
    if (i < format.size() && std::string_view("diu@").find(format[i]) != std::string_view::npos)
        return i + 1 - at;
    return 0;
}

} // namespace

std::size_t countIntegerPlaceholders(const std::string &format) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            i += 2;
        } else if (std::size_t length = format[i] == '%' ? conversionLength(format, i) : 0) {
            ++count;
            i += length;
        } else {
            ++i;
        }
    }
    return count;
}

} // namespace inspect
