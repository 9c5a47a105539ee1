#include "formats/prefs_xml.hpp"

#include "formats/unicode.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>
#include <vector>

namespace formats {

namespace {

// The preferences document type's only version; newer files are refused as the JDK
// refuses them.
constexpr std::string_view mapXmlVersion = "1.0";
constexpr std::string_view preferencesDtd = "http://java.sun.com/dtd/preferences.dtd";

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// XML 1.0 Char: what a document may hold, literally or as a character reference.
bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    PrefsXml read() {
        PrefsXml result;
        Dictionary entries;
        if (checkCharacters() && document(entries))
            result.entries = std::move(entries);
        else
            result.problem = "line " + std::to_string(lineOf(failedAt_)) + ": " + problem_;
        return result;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::string problem_;
    std::size_t failedAt_ = 0;

    bool fail(std::string what) {
        problem_ = std::move(what);
        failedAt_ = pos_;
        return false;
    }

    std::size_t lineOf(std::size_t offset) const {
        const auto end =
            text_.begin() + static_cast<std::ptrdiff_t>(std::min(offset, text_.size()));
        return 1 + static_cast<std::size_t>(std::count(text_.begin(), end, '\n'));
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    bool lookingAt(std::string_view s) const { return text_.substr(pos_).starts_with(s); }
    bool accept(std::string_view s) {
        if (!lookingAt(s))
            return false;
        pos_ += s.size();
        return true;
    }
    bool skipSpace() {
        const std::size_t start = pos_;
        while (!atEnd() && isXmlSpace(text_[pos_]))
            ++pos_;
        return pos_ > start;
    }

    bool checkCharacters() {
        for (std::size_t at = 0; at < text_.size();) {
            const std::size_t start = at;
            const auto c = decodeUtf8(text_, at);
            if (!c || !isXmlChar(*c)) {
                pos_ = start;
                return fail(c ? "a character that XML does not allow" : "the text is not UTF-8");
            }
        }
        return true;
    }

    bool document(Dictionary &entries) {
        accept("\xEF\xBB\xBF");
        if (lookingAt("<?xml") && !declaration())
            return false;
        if (!misc())
            return false;
        if (!lookingAt("<!DOCTYPE"))
            return fail("there is no <!DOCTYPE map SYSTEM \"" + std::string(preferencesDtd) +
                        "\"> line");
        if (!doctype() || !misc())
            return false;
        if (!lookingAt("<map") || (pos_ + 4 < text_.size() && isNameChar(text_[pos_ + 4])))
            return fail(atEnd() ? "there is no <map> element" : "expected the <map> element");
        if (!map(entries) || !misc())
            return false;
        if (!atEnd())
            return fail("unexpected content after </map>");
        return true;
    }

    // White space and comments between the markup.
    bool misc() {
        for (;;) {
            skipSpace();
            if (lookingAt("<!--")) {
                if (!comment())
                    return false;
            } else {
                return true;
            }
        }
    }

    bool comment() {
        pos_ += 4;
        const std::size_t end = text_.find("--", pos_);
        if (end == std::string_view::npos)
            return fail("a comment is not closed");
        pos_ = end;
        if (!accept("-->"))
            return fail("\"--\" inside a comment");
        return true;
    }

    bool declaration() {
        pos_ += 5;
        if (atEnd() || !isXmlSpace(text_[pos_]))
            return fail("malformed XML declaration");
        Attributes attributes;
        if (!attributeList(attributes, "?>"))
            return false;
        if (!accept("?>"))
            return fail("the XML declaration is not closed");
        if (attributes.empty() || attributes.front().first != "version")
            return fail("the XML declaration has no version");
        for (const auto &[name, value] : attributes) {
            if (name == "encoding") {
                std::string upper = value;
                std::transform(upper.begin(), upper.end(), upper.begin(),
                               [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
                if (upper != "UTF-8" && upper != "UTF8")
                    return fail("unsupported encoding \"" + value + "\" (only UTF-8 is read)");
            } else if (name != "version" && name != "standalone") {
                return fail("unexpected \"" + name + "\" in the XML declaration");
            }
        }
        return true;
    }

    // <!DOCTYPE map SYSTEM "<preferencesDtd>">, or PUBLIC "..." "<preferencesDtd>". The
    // JDK validates against its own copy of that DTD and refuses any other, a missing
    // one and an internal subset; so does this reader.
    bool doctype() {
        pos_ += 9;
        if (!skipSpace() || !accept("map") || (!atEnd() && isNameChar(text_[pos_])))
            return fail("the document type is not \"map\"");
        skipSpace();
        std::string systemId;
        if (accept("PUBLIC")) {
            std::string publicId;
            if (!skipSpace() || !quoted(publicId) || !skipSpace() || !quoted(systemId))
                return fail("malformed PUBLIC identifier in the DOCTYPE");
        } else if (accept("SYSTEM")) {
            if (!skipSpace() || !quoted(systemId))
                return fail("malformed SYSTEM identifier in the DOCTYPE");
        } else if (lookingAt("[")) {
            return fail("an internal DTD subset is not supported");
        } else {
            return fail("the DOCTYPE names no DTD");
        }
        if (systemId != preferencesDtd)
            return fail("the DOCTYPE names the DTD \"" + systemId + "\", not " +
                        std::string(preferencesDtd));
        skipSpace();
        if (lookingAt("["))
            return fail("an internal DTD subset is not supported");
        if (!accept(">"))
            return fail("the DOCTYPE is not closed");
        return true;
    }

    // A literal in double or single quotes, taken as it is.
    bool quoted(std::string &text) {
        if (atEnd() || (text_[pos_] != '"' && text_[pos_] != '\''))
            return false;
        const std::size_t close = text_.find(text_[pos_], pos_ + 1);
        if (close == std::string_view::npos)
            return false;
        text = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
        pos_ = close + 1;
        return true;
    }

    // Name="value" pairs up to (not including) `end` or "/>"/">" for elements.
    bool attributeList(Attributes &attributes, std::string_view end) {
        for (;;) {
            const bool spaced = skipSpace();
            if (atEnd())
                return fail("unexpected end of file inside a tag");
            if (end.empty() ? lookingAt("/>") || lookingAt(">") : lookingAt(end))
                return true;
            if (!spaced)
                return fail("expected white space between attributes");
            std::string name;
            if (!xmlName(name))
                return fail("expected an attribute name");
            skipSpace();
            if (!accept("="))
                return fail("expected \"=\" after the attribute " + name);
            skipSpace();
            std::string value;
            if (!attributeValue(value))
                return false;
            for (const auto &existing : attributes)
                if (existing.first == name)
                    return fail("the attribute " + name + " is given twice");
            attributes.emplace_back(std::move(name), std::move(value));
        }
    }

    bool xmlName(std::string &name) {
        if (atEnd() || !isNameStart(text_[pos_]))
            return false;
        const std::size_t start = pos_;
        while (!atEnd() && isNameChar(text_[pos_]))
            ++pos_;
        name = std::string(text_.substr(start, pos_ - start));
        return true;
    }

    // A quoted value with its references replaced and its white space normalised the
    // way every XML reader does it (a literal tab, line feed or CR is a space; CR LF is
    // one space).
    bool attributeValue(std::string &value) {
        if (atEnd() || (text_[pos_] != '"' && text_[pos_] != '\''))
            return fail("expected a quoted attribute value");
        const char quote = text_[pos_++];
        for (;;) {
            if (atEnd())
                return fail("an attribute value is not closed");
            const char c = text_[pos_];
            if (c == quote) {
                ++pos_;
                return true;
            }
            if (c == '<')
                return fail("\"<\" inside an attribute value");
            if (c == '&') {
                if (!reference(value))
                    return false;
                continue;
            }
            if (c == '\r') {
                value += ' ';
                ++pos_;
                accept("\n");
                continue;
            }
            value += (c == '\t' || c == '\n') ? ' ' : c;
            ++pos_;
        }
    }

    bool reference(std::string &value) {
        const std::size_t start = pos_;
        std::size_t semicolon = pos_ + 1;
        while (
            semicolon < text_.size() &&
            (std::isalnum(static_cast<unsigned char>(text_[semicolon])) || text_[semicolon] == '#'))
            ++semicolon;
        if (semicolon >= text_.size() || text_[semicolon] != ';' || semicolon == pos_ + 1)
            return fail("\"&\" that does not start a reference");
        const std::string_view body = text_.substr(pos_ + 1, semicolon - pos_ - 1);
        static const std::pair<std::string_view, char> named[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto &[name, c] : named) {
            if (body == name) {
                value += c;
                pos_ = semicolon + 1;
                return true;
            }
        }
        if (body.size() >= 2 && body[0] == '#') {
            const bool hex = body[1] == 'x';
            const std::string_view digits = body.substr(hex ? 2 : 1);
            std::uint32_t codePoint = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                                      codePoint, hex ? 16 : 10);
            if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size() &&
                isXmlChar(codePoint)) {
                appendUtf8(value, codePoint);
                pos_ = semicolon + 1;
                return true;
            }
            pos_ = start;
            return fail("the character reference &" + std::string(body) +
                        "; is not a character XML allows");
        }
        pos_ = start;
        return fail("unknown entity &" + std::string(body) + ";");
    }

    bool map(Dictionary &entries) {
        pos_ += 4;
        Attributes attributes;
        if (!attributeList(attributes, ""))
            return false;
        for (const auto &[name, value] : attributes) {
            if (name != "MAP_XML_VERSION")
                return fail("unexpected attribute " + name + " on <map>");
            if (value > mapXmlVersion)
                return fail("MAP_XML_VERSION \"" + value + "\" is not supported");
        }
        if (accept("/>"))
            return true;
        accept(">");
        for (;;) {
            if (!misc())
                return false;
            if (atEnd())
                return fail("the <map> element is not closed");
            if (accept("</map")) {
                skipSpace();
                if (!accept(">"))
                    return fail("malformed </map>");
                return true;
            }
            if (text_[pos_] != '<')
                return fail("unexpected text inside <map>");
            if (!lookingAt("<entry") || (pos_ + 6 < text_.size() && isNameChar(text_[pos_ + 6])))
                return fail("unexpected markup inside <map> (only <entry> elements belong there)");
            if (!entry(entries))
                return false;
        }
    }

    bool entry(Dictionary &entries) {
        pos_ += 6;
        Attributes attributes;
        if (!attributeList(attributes, ""))
            return false;
        const std::string *key = nullptr;
        const std::string *value = nullptr;
        for (const auto &[name, text] : attributes) {
            if (name == "key")
                key = &text;
            else if (name == "value")
                value = &text;
            else
                return fail("unexpected attribute " + name + " on <entry>");
        }
        if (!key || !value)
            return fail(std::string("an <entry> without a ") + (key ? "value" : "key"));
        if (!accept("/>")) {
            accept(">");
            if (!misc())
                return false;
            if (!accept("</entry"))
                return fail("an <entry> holds content or is not closed");
            skipSpace();
            if (!accept(">"))
                return fail("malformed </entry>");
        }
        entries.set(*key, Value(*value));
        return true;
    }
};

} // namespace

PrefsXml parsePrefsXml(std::string_view content) {
    return Reader(content).read();
}

} // namespace formats
