#include "tools/bundle_inspect/json.hpp"

#include <cstdio>

namespace inspect::json {

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0 when there is none.
std::size_t utf8SequenceLength(const std::string &text, std::size_t i) {
    auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char first = byte(i);
    std::size_t length;
    std::uint32_t point;
    if (first < 0x80)
        return 1;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        point = first & 0x1Fu;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        point = first & 0x0Fu;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        point = first & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        point = (point << 6) | (byte(i + k) & 0x3Fu);
    }
    bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    if (overlong || surrogate || point > 0x10FFFF)
        return 0;
    return length;
}

void writeValue(std::string &out, const Value &value, int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    const std::string inner(static_cast<std::size_t>(depth + 1) * 2, ' ');
    struct Visitor {
        std::string &out;
        int depth;
        const std::string &indent;
        const std::string &inner;
        void operator()(std::nullptr_t) const { out += "null"; }
        void operator()(bool b) const { out += b ? "true" : "false"; }
        void operator()(std::int64_t i) const { out += std::to_string(i); }
        void operator()(const std::string &s) const { out += quote(s); }
        void operator()(const Array &array) const {
            if (array.empty()) {
                out += "[]";
                return;
            }
            out += "[\n";
            for (std::size_t i = 0; i < array.size(); ++i) {
                out += inner;
                writeValue(out, array[i], depth + 1);
                out += i + 1 < array.size() ? ",\n" : "\n";
            }
            out += indent + "]";
        }
        void operator()(const Object &object) const {
            if (object.empty()) {
                out += "{}";
                return;
            }
            out += "{\n";
            for (std::size_t i = 0; i < object.size(); ++i) {
                out += inner + quote(object[i].first) + ": ";
                writeValue(out, object[i].second, depth + 1);
                out += i + 1 < object.size() ? ",\n" : "\n";
            }
            out += indent + "}";
        }
    };
    std::visit(Visitor{out, depth, indent, inner}, value.v);
}

} // namespace

std::string quote(const std::string &text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (length > 1) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    return out + "\"";
}

std::string write(const Value &value) {
    std::string out;
    writeValue(out, value, 0);
    return out + "\n";
}

} // namespace inspect::json
