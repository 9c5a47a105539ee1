#include "core/text.hpp"

#include <algorithm>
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

IntegerConversion parseIntegerConversion(const std::string &format, std::size_t at) {
    IntegerConversion conversion;
    const auto isDigit = [&](std::size_t i) {
        return i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]));
    };
    // A number of digits, held within the widest a filled placeholder may be.
    const auto readNumber = [&](std::size_t &i) {
        std::size_t number = 0;
        for (; isDigit(i); ++i)
            number = std::min(number * 10 + static_cast<std::size_t>(format[i] - '0'),
                              kWidestFilledPlaceholder);
        return number;
    };
    std::size_t i = at + 1;
    std::size_t digits = i;
    while (isDigit(digits))
        ++digits;
    if (digits < format.size() && format[digits] == '$' && digits > i)
        i = digits + 1;
    for (; i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string::npos;
         ++i) {
        conversion.leftAligned = conversion.leftAligned || format[i] == '-';
        conversion.plusSign = conversion.plusSign || format[i] == '+';
        conversion.spaceSign = conversion.spaceSign || format[i] == ' ';
        conversion.zeroPadded = conversion.zeroPadded || format[i] == '0';
    }
    conversion.width = readNumber(i);
    if (i < format.size() && format[i] == '.') {
        ++i;
        conversion.precision = readNumber(i);
    }
    while (i < format.size() && std::string_view("hlqjzt").find(format[i]) != std::string::npos)
        ++i;
    if (i < format.size() && std::string_view("diu@").find(format[i]) != std::string::npos) {
        conversion.kind = format[i];
        conversion.length = i + 1 - at;
    }
    return conversion;
}

namespace {

// The integer as printf writes it for the conversion (the object placeholder as the
// number's description: its digits, padded to the width). Width and precision never
// exceed kWidestFilledPlaceholder, so a hostile text cannot make a huge one.
std::string formatted(const IntegerConversion &conversion, long long value) {
    const unsigned long long magnitude = value < 0 ? 0 - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    const bool numeric = conversion.kind != '@';
    if (numeric && conversion.precision) {
        if (*conversion.precision == 0 && value == 0)
            digits.clear();
        else if (digits.size() < *conversion.precision)
            digits.insert(0, *conversion.precision - digits.size(), '0');
    }
    std::string sign;
    if (value < 0)
        sign.push_back('-');
    else if (numeric && conversion.kind != 'u' && (conversion.plusSign || conversion.spaceSign))
        sign.push_back(conversion.plusSign ? '+' : ' ');
    const std::size_t size = sign.size() + digits.size();
    const std::size_t padding = conversion.width > size ? conversion.width - size : 0;
    std::string text;
    text.reserve(size + padding);
    if (conversion.leftAligned) {
        text.append(sign).append(digits).append(padding, ' ');
    } else if (numeric && conversion.zeroPadded && !conversion.precision) {
        text.append(sign).append(padding, '0').append(digits);
    } else {
        text.append(padding, ' ').append(sign).append(digits);
    }
    return text;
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
        const IntegerConversion conversion =
            filled ? IntegerConversion{} : parseIntegerConversion(format, i);
        if (conversion.length == 0) {
            result += format[i++];
            continue;
        }
        result += formatted(conversion, value);
        filled = true;
        i += conversion.length;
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
