// Decoding what the test programs write: the recording libjli percent-encodes its
// values, the Java report program writes hex of the UTF-8 bytes. Both throw on a
// malformed text, so a broken record fails the test instead of passing quietly.
#pragma once

#include <string>

namespace testing_support {

// "%" followed by two hex digits stands for that byte.
std::string percentDecode(const std::string &text);

// Two hex digits per byte.
std::string hexDecode(const std::string &text);

} // namespace testing_support
