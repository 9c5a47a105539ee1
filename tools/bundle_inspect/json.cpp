#include "tools/bundle_inspect/json.hpp"

#include "formats/unicode.hpp"

#include <cstdio>

namespace inspect::json {

namespace {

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
        std::size_t next = i;
        const std::size_t length = formats::decodeUtf8(text, next) ? next - i : 0;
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
