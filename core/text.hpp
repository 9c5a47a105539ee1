// Small text helpers shared by the launch steps.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace core {

// The text without white space and line breaks at either end.
std::string trimWhiteSpace(const std::string &text);

// How an absent value prints in a log line.
std::string orNull(const std::optional<std::string> &value);
inline std::string orNull(const char *value) {
    return value ? value : "(null)";
}

// The shortest decimal text that reads back as exactly `value`, in plain or in
// exponent notation, whichever is shorter (plain when both are as long): 0.25, 100,
// 1e-05, 1e+100; "inf", "-inf", "nan" for those. std::to_chars would say the same, but
// Apple's C++ library has it for floating point only from macOS 13.3 on.
std::string shortestDecimal(double value);

// The widest text a placeholder is filled with: a larger width or precision in a
// bundle's text counts as this one.
inline constexpr std::size_t kWidestFilledPlaceholder = 64;

// One integer placeholder of a localized format, as printf reads it: an optional
// position ("1$"), flags, width, precision, length modifiers, then d, i, u or the
// object placeholder @.
struct IntegerConversion {
    std::size_t length = 0; // of the placeholder's text; 0 when there is none
    char kind = 0;          // 'd', 'i', 'u' or '@'
    bool leftAligned = false, plusSign = false, spaceSign = false, zeroPadded = false;
    std::size_t width = 0;
    std::optional<std::size_t> precision;
};

// The placeholder at format[at], which is '%'; its length is 0 when the text there is
// none (a width or precision from an argument, "*", is none either).
IntegerConversion parseIntegerConversion(const std::string &format, std::size_t at);

// A localized format with one integer placeholder (%d, %i, %ld, %u, %1$d, %@ ...)
// filled in by hand: the text comes from the bundle and is never handed to printf.
// Its flags, width and precision are honoured as printf would (%3d, %-4d, %03d, %.2d);
// "%%" becomes "%"; any other "%" sequence stays as literal text.
std::string substituteInteger(const std::string &format, long long value);

} // namespace core
