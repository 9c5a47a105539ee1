#include "core/text.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace core {

std::string trimWhiteSpace(const std::string &text) {
    constexpr std::string_view space = " \t\n\r\v\f";
    std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

std::string orNull(const std::optional<std::string> &value) {
    return value ? *value : std::string("(null)");
}

namespace {

// Length of an integer conversion starting at format[at] == '%', or 0 when the text
// there is not one: an optional positional "1$", flags, width, length modifiers, then
// one of d i u or the object placeholder @.
std::size_t integerConversionLength(const std::string &format, std::size_t at) {
    std::size_t i = at + 1;
    std::size_t digits = i;
    while (digits < format.size() && std::isdigit(static_cast<unsigned char>(format[digits])))
        ++digits;
    if (digits < format.size() && format[digits] == '$' && digits > i)
        i = digits + 1;
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string::npos)
        ++i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
        ++i;
    while (i < format.size() && std::string_view("hlqjzt").find(format[i]) != std::string::npos)
        ++i;
    if (i < format.size() && std::string_view("diu@").find(format[i]) != std::string::npos)
        return i + 1 - at;
    return 0;
}

} // namespace

std::string substituteInteger(const std::string &format, long long value) {
    std::string result;
    bool filled = false;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            result += format[i++];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            result += '%';
            i += 2;
            continue;
        }
        std::size_t length = filled ? 0 : integerConversionLength(format, i);
        if (length == 0) {
            result += format[i++];
            continue;
        }
        result += std::to_string(value);
        filled = true;
        i += length;
    }
    return result;
}

namespace {

// printf's text of `value` with `digits` after the point in the given conversion.
// The launcher never changes the C locale, so the point is a point.
std::string printed(const char *conversion, int digits, double value) {
    char buffer[400]; // the longest plain double, DBL_MAX, has 309 digits
    const int length = std::snprintf(buffer, sizeof buffer, conversion, digits, value);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

} // namespace

std::string shortestDecimal(double value) {
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // The fewest significant digits that read back as the same double: 17 always do.
    std::string exponent;
    int digits = 1;
    for (; digits <= 17; ++digits) {
        exponent = printed("%.*e", digits - 1, value);
        if (std::strtod(exponent.c_str(), nullptr) == value)
            break;
    }
    // The same digits in plain notation: as many places after the point as the
    // exponent leaves, none for a whole number (printed with all its digits, the
    // closest text to the value of that length).
    const int power = std::atoi(exponent.c_str() + exponent.find('e') + 1);
    const int places = digits - 1 - power > 0 ? digits - 1 - power : 0;
    std::string plain = printed("%.*f", places, value);
    return plain.size() <= exponent.size() ? plain : exponent;
}

} // namespace core
