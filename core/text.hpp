// Small text helpers shared by the launch steps.
#pragma once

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

// A localized format with one integer placeholder (%d, %i, %ld, %u, %1$d, %@ ...)
// filled in by hand: the text comes from the bundle and is never handed to printf.
// "%%" becomes "%"; any other "%" sequence stays as literal text.
std::string substituteInteger(const std::string &format, long long value);

} // namespace core
