#include "support/decoding.hpp"

#include "formats/hex_digit.hpp"

#include <stdexcept>

namespace testing_support {

namespace {

int hexDigit(char c) {
    const int value = formats::hexDigitValue(c);
    if (value < 0)
        throw std::runtime_error(std::string("not a hex digit: ") + c);
    return value;
}

} // namespace

std::string percentDecode(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string hexDecode(const std::string &text) {
    if (text.size() % 2)
        throw std::runtime_error("odd hex text: " + text);
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2)
        out += static_cast<char>(hexDigit(text[i]) * 16 + hexDigit(text[i + 1]));
    return out;
}

} // namespace testing_support
