// The value of one hexadecimal digit, for the readers of escapes (\U0041 in strings
// files, %20 in a jar manifest's Class-Path).
#pragma once

namespace formats {

// 0 to 15 for 0-9, a-f and A-F; -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace formats
