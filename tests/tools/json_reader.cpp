#include "json_reader.hpp"

#include "formats/hex_digit.hpp"
#include "formats/unicode.hpp"

#include <cstdlib>
#include <stdexcept>

namespace tools_test {

namespace {

class Parser {
  public:
    explicit Parser(const std::string &text) : text_(text) {}

    Json document() {
        Json value = parseValue();
        skipSpace();
        if (at_ != text_.size())
            fail("text after the document");
        return value;
    }

  private:
    [[noreturn]] void fail(const std::string &what) const {
        throw std::runtime_error("not JSON at offset " + std::to_string(at_) + ": " + what);
    }

    void skipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }

    bool consume(const std::string &word) {
        if (text_.compare(at_, word.size(), word) != 0)
            return false;
        at_ += word.size();
        return true;
    }

    Json parseValue() {
        skipSpace();
        if (at_ >= text_.size())
            fail("unexpected end");
        char c = text_[at_];
        if (c == '{')
            return parseObject();
        if (c == '[')
            return parseArray();
        if (c == '"')
            return Json{parseString()};
        if (consume("true"))
            return Json{true};
        if (consume("false"))
            return Json{false};
        if (consume("null"))
            return Json{nullptr};
        return parseNumber();
    }

    Json parseObject() {
        ++at_;
        Json::Object object;
        skipSpace();
        if (consume("}"))
            return Json{object};
        for (;;) {
            skipSpace();
            if (at_ >= text_.size() || text_[at_] != '"')
                fail("expected a member name");
            std::string name = parseString();
            skipSpace();
            if (!consume(":"))
                fail("expected ':'");
            object[name] = parseValue();
            skipSpace();
            if (consume("}"))
                return Json{object};
            if (!consume(","))
                fail("expected ',' or '}'");
        }
    }

    Json parseArray() {
        ++at_;
        Json::Array array;
        skipSpace();
        if (consume("]"))
            return Json{array};
        for (;;) {
            array.push_back(parseValue());
            skipSpace();
            if (consume("]"))
                return Json{array};
            if (!consume(","))
                fail("expected ',' or ']'");
        }
    }

    unsigned hex4() {
        if (at_ + 4 > text_.size())
            fail("short \\u escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = formats::hexDigitValue(text_[at_++]);
            if (digit < 0)
                fail("bad \\u escape");
            value = (value << 4) | static_cast<unsigned>(digit);
        }
        return value;
    }

    std::string parseString() {
        ++at_;
        std::string out;
        for (;;) {
            if (at_ >= text_.size())
                fail("unterminated string");
            char c = text_[at_++];
            if (c == '"')
                return out;
            if (static_cast<unsigned char>(c) < 0x20)
                fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size())
                fail("unterminated escape");
            char e = text_[at_++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned point = hex4();
                if (point >= 0xD800 && point <= 0xDBFF && consume("\\u")) {
                    unsigned low = hex4();
                    point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
                }
                formats::appendUtf8(out, static_cast<char32_t>(point));
                break;
            }
            default:
                fail("bad escape");
            }
        }
    }

    Json parseNumber() {
        const char *start = text_.c_str() + at_;
        char *end = nullptr;
        double value = std::strtod(start, &end);
        if (end == start)
            fail("unexpected character");
        at_ += static_cast<std::size_t>(end - start);
        return Json{value};
    }

    const std::string &text_;
    std::size_t at_ = 0;
};

[[noreturn]] void wrongKind(const std::string &expected) {
    throw std::runtime_error("the JSON value is not " + expected);
}

} // namespace

const Json &Json::operator[](const std::string &member) const {
    const Object &members = object();
    auto found = members.find(member);
    if (found == members.end())
        throw std::runtime_error("the JSON object has no member " + member);
    return found->second;
}

const Json &Json::operator[](std::size_t index) const {
    const Array &items = array();
    if (index >= items.size())
        throw std::runtime_error("the JSON array has no entry " + std::to_string(index));
    return items[index];
}

const std::string &Json::text() const {
    if (auto s = std::get_if<std::string>(&v))
        return *s;
    wrongKind("a string");
}

bool Json::boolean() const {
    if (auto b = std::get_if<bool>(&v))
        return *b;
    wrongKind("a boolean");
}

double Json::number() const {
    if (auto d = std::get_if<double>(&v))
        return *d;
    wrongKind("a number");
}

const Json::Array &Json::array() const {
    if (auto a = std::get_if<Array>(&v))
        return *a;
    wrongKind("an array");
}

const Json::Object &Json::object() const {
    if (auto o = std::get_if<Object>(&v))
        return *o;
    wrongKind("an object");
}

std::vector<std::string> Json::texts() const {
    std::vector<std::string> out;
    for (const Json &item : array())
        out.push_back(item.text());
    return out;
}

Json parseJson(const std::string &text) {
    return Parser(text).document();
}

std::vector<std::string> problemTexts(const Json &report) {
    std::vector<std::string> texts;
    for (const Json &problem : report["problems"].array())
        texts.push_back(problem["text"].text());
    return texts;
}

} // namespace tools_test
