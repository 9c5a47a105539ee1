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

// A localized format with one integer placeholder (%d, %i, %ld, %u, %1$d, %@ ...)
// filled in by hand: the text comes from the bundle and is never handed to printf.
// "%%" becomes "%"; any other "%" sequence stays as literal text.
std::string substituteInteger(const std::string &format, long long value);

} // namespace core
