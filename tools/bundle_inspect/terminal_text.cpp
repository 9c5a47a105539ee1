#include "tools/bundle_inspect/terminal_text.hpp"

#include <cstddef>
#include <cstdio>

namespace inspect {

namespace {

std::string hexEscape(const char *prefix, unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%0*x", prefix, digits, value);
    return text;
}

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there does not
// begin one (overlong forms, surrogates and values past U+10FFFF are not valid).
std::size_t utf8Length(const std::string &text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    std::size_t length = 0;
    unsigned value = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        value = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        value = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0u) != 0x80)
            return 0;
        value = value << 6 | (byte(at + i) & 0x3fu);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool surrogate = value >= 0xd800 && value <= 0xdfff;
    return overlong || surrogate || value > 0x10ffff ? 0 : length;
}

} // namespace

std::string shown(const std::string &text, LineFeeds lineFeeds) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        std::size_t length = c < 0x80 ? 1 : utf8Length(text, at);
        if (c == '\n') {
            out += lineFeeds == LineFeeds::Kept ? "\n" : "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (length == 0 || c < 0x20 || c == 0x7f) {
            out += hexEscape("\\x", c, 2);
            length = 1;
        } else if (c == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0) {
            out += hexEscape("\\u", static_cast<unsigned char>(text[at + 1]), 4);
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out;
}

} // namespace inspect
