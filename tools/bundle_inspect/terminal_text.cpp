#include "tools/bundle_inspect/terminal_text.hpp"

#include "formats/unicode.hpp"

#include <cstddef>
#include <cstdio>
#include <optional>

namespace inspect {

namespace {

std::string hexEscape(const char *prefix, unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%0*x", prefix, digits, value);
    return text;
}

} // namespace

std::string shown(const std::string &text, LineFeeds lineFeeds) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        std::size_t next = at;
        const std::optional<char32_t> point = formats::decodeUtf8(text, next);
        if (c == '\n') {
            out += lineFeeds == LineFeeds::Kept ? "\n" : "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (!point || c < 0x20 || c == 0x7f) {
            out += hexEscape("\\x", c, 2);
            next = at + 1;
        } else if (*point >= 0x80 && *point < 0xa0) {
            out += hexEscape("\\u", static_cast<unsigned>(*point), 4);
        } else {
            out.append(text, at, next - at);
        }
        at = next;
    }
    return out;
}

} // namespace inspect
