#include "formats/strings_file.hpp"

#include "formats/hex_digit.hpp"
#include "formats/plist_reader.hpp"
#include "formats/unicode.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace formats {

namespace {

// --- encodings ---

bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

char32_t combineSurrogates(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

std::uint32_t byteAt(std::string_view bytes, std::size_t index) {
    return static_cast<unsigned char>(bytes[index]);
}

std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    auto unitAt = [&](std::size_t index) -> char32_t {
        std::uint32_t first = byteAt(bytes, index), second = byteAt(bytes, index + 1);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t index = 0; index < bytes.size(); index += 2) {
        char32_t unit = unitAt(index);
        if (isHighSurrogate(unit)) {
            if (index + 2 >= bytes.size() || !isLowSurrogate(unitAt(index + 2)))
                return std::nullopt;
            index += 2;
            unit = combineSurrogates(unit, unitAt(index));
        } else if (isLowSurrogate(unit)) {
            return std::nullopt;
        }
        appendUtf8(out, unit);
    }
    return out;
}

std::optional<std::string> utf32ToUtf8(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    for (std::size_t index = 0; index < bytes.size(); index += 4) {
        std::uint32_t unit = 0;
        for (std::size_t offset = 0; offset < 4; ++offset) {
            std::size_t at = bigEndian ? index + offset : index + 3 - offset;
            unit = unit << 8 | byteAt(bytes, at);
        }
        if (unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF))
            return std::nullopt;
        appendUtf8(out, unit);
    }
    return out;
}

struct DecodedText {
    const char *encoding;
    std::optional<std::string> text; // absent when the bytes are not valid in the encoding
};

DecodedText decodeText(std::string_view bytes) {
    auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    using namespace std::string_view_literals;
    // UTF-32LE's mark begins with UTF-16LE's, so the longer marks are looked at first.
    if (startsWith("\x00\x00\xFE\xFF"sv))
        return {"UTF-32", utf32ToUtf8(bytes.substr(4), true)};
    if (startsWith("\xFF\xFE\x00\x00"sv))
        return {"UTF-32", utf32ToUtf8(bytes.substr(4), false)};
    if (startsWith("\xEF\xBB\xBF"sv)) {
        std::string_view rest = bytes.substr(3);
        return {"UTF-8", isValidUtf8(rest) ? std::optional<std::string>(rest) : std::nullopt};
    }
    if (startsWith("\xFE\xFF"sv))
        return {"UTF-16", utf16ToUtf8(bytes.substr(2), true)};
    if (startsWith("\xFF\xFE"sv))
        return {"UTF-16", utf16ToUtf8(bytes.substr(2), false)};
    if ((!bytes.empty() && bytes[0] == '\0') || (bytes.size() > 1 && bytes[1] == '\0'))
        return {"UTF-16", utf16ToUtf8(bytes, bytes[0] == '\0')};
    return {"UTF-8", isValidUtf8(bytes) ? std::optional<std::string>(bytes) : std::nullopt};
}

// --- the property-list forms ---

std::runtime_error invalidFile(const std::string &fileName, const std::string &what) {
    return std::runtime_error("The strings file " + fileName + " is not valid: " + what + ".");
}

Dictionary textDictionary(const std::optional<Value> &root, const std::string &fileName,
                          const char *form) {
    if (!root)
        throw std::runtime_error("The strings file " + fileName + " is not a valid " + form +
                                 " property list.");
    const Dictionary *dictionary = root->asDictionary();
    if (!dictionary)
        throw invalidFile(fileName,
                          "its top level is " + kindName(*root) + ", not a dictionary of texts");
    for (const auto &[key, value] : dictionary->entries())
        if (!value.asString())
            throw invalidFile(fileName, "the value of \"" + key + "\" is " + kindName(value) +
                                            ", not a text");
    return *dictionary;
}

// --- old-style text ---

// Parses `key = value;` entries over UTF-8 text. Positions are byte offsets; the line of
// an error is counted only when one is reported.
class OldStyleParser {
  public:
    OldStyleParser(std::string_view text, const std::string &fileName)
        : text_(text), fileName_(fileName) {}

    // The entries alone, or within braces as an old-style property list's dictionary:
    // { "key" = "value"; }, nothing but space and comments after the closing brace.
    Dictionary parse() {
        Dictionary entries;
        skipSpaceAndComments();
        const std::size_t openingBrace = position_;
        const bool braced = !atEnd() && peek() == '{';
        if (braced)
            ++position_;
        for (;;) {
            skipSpaceAndComments();
            if (braced && !atEnd() && peek() == '}') {
                ++position_;
                skipSpaceAndComments();
                if (!atEnd())
                    fail(position_, "expected the end of the file after the closing \"}\", "
                                    "found " +
                                        describeHere());
                return entries;
            }
            if (atEnd()) {
                if (braced)
                    fail(openingBrace, "the \"{\" that begins here is never closed");
                return entries;
            }
            std::string key = readString("a key");
            skipSpaceAndComments();
            if (!atEnd() && peek() == ';') {
                ++position_;
                // A key alone stands for itself.
                entries.set(key, Value(key));
                continue;
            }
            if (atEnd() || peek() != '=')
                fail(position_, "expected \"=\" or \";\" after the key \"" + key + "\", found " +
                                    describeHere());
            ++position_;
            skipSpaceAndComments();
            std::string value = readString("the value of \"" + key + "\"");
            skipSpaceAndComments();
            if (atEnd() || peek() != ';')
                fail(position_,
                     "expected \";\" after the value of \"" + key + "\", found " + describeHere());
            ++position_;
            entries.set(key, Value(std::move(value)));
        }
    }

  private:
    std::string_view text_;
    const std::string &fileName_;
    std::size_t position_ = 0;

    bool atEnd() const { return position_ >= text_.size(); }
    char peek() const { return text_[position_]; }
    bool lookingAt(std::string_view what) const {
        return text_.substr(position_, what.size()) == what;
    }

    [[noreturn]] void fail(std::size_t at, const std::string &what) const {
        int line = 1;
        for (std::size_t index = 0; index < at && index < text_.size(); ++index) {
            if (text_[index] == '\n' ||
                (text_[index] == '\r' && (index + 1 >= text_.size() || text_[index + 1] != '\n')))
                ++line;
        }
        throw invalidFile(fileName_, "line " + std::to_string(line) + ": " + what);
    }

    // The character at the current position, in words for an error.
    std::string describeHere() const {
        if (atEnd())
            return "the end of the file";
        unsigned char lead = static_cast<unsigned char>(peek());
        if (lead == '\'')
            return "\"'\"";
        if (lead >= 0x21 && lead <= 0x7E)
            return std::string("'") + static_cast<char>(lead) + "'";
        // Decode one UTF-8 sequence (the text was validated) to name it by code point.
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t codePoint = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
        for (std::size_t offset = 1; offset < length; ++offset)
            codePoint =
                codePoint << 6 | (static_cast<unsigned char>(text_[position_ + offset]) & 0x3F);
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
        return name;
    }

    // White space: 0x09-0x0D, space, and the line and paragraph separators U+2028/2029.
    std::size_t spaceLength() const {
        if (atEnd())
            return 0;
        char c = peek();
        if (c == ' ' || (c >= 0x09 && c <= 0x0D))
            return 1;
        if (lookingAt("\u2028") || lookingAt("\u2029"))
            return 3;
        return 0;
    }

    bool atLineEnd() const {
        return atEnd() || peek() == '\n' || peek() == '\r' || lookingAt("\u2028") ||
               lookingAt("\u2029");
    }

    void skipSpaceAndComments() {
        for (;;) {
            if (std::size_t length = spaceLength()) {
                position_ += length;
            } else if (lookingAt("//")) {
                while (!atLineEnd())
                    ++position_;
            } else if (lookingAt("/*")) {
                std::size_t start = position_;
                std::size_t end = text_.find("*/", position_ + 2);
                if (end == std::string_view::npos)
                    fail(start, "a comment that begins here is never closed");
                position_ = end + 2;
            } else {
                return;
            }
        }
    }

    static bool isUnquotedCharacter(char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '$' || c == '/' || c == ':' || c == '.' || c == '-';
    }

    std::string readString(const std::string &what) {
        if (!atEnd() && (peek() == '"' || peek() == '\''))
            return readQuoted();
        std::size_t start = position_;
        while (!atEnd() && isUnquotedCharacter(peek()))
            ++position_;
        if (position_ == start)
            fail(position_, "expected " + what + ", found " + describeHere());
        return std::string(text_.substr(start, position_ - start));
    }

    std::string readQuoted() {
        std::size_t start = position_;
        char quote = peek();
        ++position_;
        std::string out;
        for (;;) {
            if (atEnd())
                fail(start, "a quoted text that begins here is never closed");
            char c = peek();
            ++position_;
            if (c == quote)
                return out;
            if (c == '\\')
                readEscape(out, start);
            else
                out += c;
        }
    }

    // One UTF-16 unit from up to four hex digits after "\U" (none gives 0).
    char32_t readUnicodeUnit() {
        char32_t unit = 0;
        for (int digits = 0; digits < 4 && !atEnd() && formats::hexDigitValue(peek()) >= 0;
             ++digits)
            unit = unit << 4 | static_cast<char32_t>(formats::hexDigitValue(text_[position_++]));
        return unit;
    }

    // Reads the escape after a backslash (already consumed) into `out`.
    void readEscape(std::string &out, std::size_t stringStart) {
        if (atEnd())
            fail(stringStart, "a quoted text that begins here is never closed");
        std::size_t escapeStart = position_ - 1;
        char c = text_[position_++];
        switch (c) {
        case 'a':
            out += '\a';
            return;
        case 'b':
            out += '\b';
            return;
        case 'f':
            out += '\f';
            return;
        case 'n':
            out += '\n';
            return;
        case 'r':
            out += '\r';
            return;
        case 't':
            out += '\t';
            return;
        case 'v':
            out += '\v';
            return;
        case 'U': {
            char32_t unit = readUnicodeUnit();
            if (isHighSurrogate(unit)) {
                if (!lookingAt("\\U"))
                    fail(escapeStart, "the escape \\U" + hex(unit) +
                                          " is half of a pair "
                                          "with no second half");
                position_ += 2;
                char32_t low = readUnicodeUnit();
                if (!isLowSurrogate(low))
                    fail(escapeStart, "the escape \\U" + hex(unit) +
                                          " is half of a pair "
                                          "with no second half");
                unit = combineSurrogates(unit, low);
            } else if (isLowSurrogate(unit)) {
                fail(escapeStart,
                     "the escape \\U" + hex(unit) + " is the second half of a missing pair");
            }
            appendUtf8(out, unit);
            return;
        }
        default:
            break;
        }
        if (c >= '0' && c <= '7') {
            char32_t number = static_cast<char32_t>(c - '0');
            for (int digits = 1; digits < 3 && !atEnd() && peek() >= '0' && peek() <= '7'; ++digits)
                number = number << 3 | static_cast<char32_t>(text_[position_++] - '0');
            appendUtf8(out, number);
            return;
        }
        // Any other character stands for itself: \" \' \\ and a backslash before a line
        // end among them. A character of several bytes is copied whole.
        out += c;
        while (!atEnd() && (static_cast<unsigned char>(peek()) & 0xC0) == 0x80)
            out += text_[position_++];
    }

    static std::string hex(char32_t unit) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(unit));
        return digits;
    }
};

bool startsWithMarkup(std::string_view text) {
    std::size_t index = 0;
    while (index < text.size()) {
        char c = text[index];
        if (c == ' ' || (c >= 0x09 && c <= 0x0D))
            ++index;
        else if (text.substr(index, 3) == "\u2028" || text.substr(index, 3) == "\u2029")
            index += 3;
        else
            break;
    }
    return index < text.size() && text[index] == '<';
}

} // namespace

Dictionary parseStringsFile(const std::string &bytes, const std::string &fileName) {
    if (bytes.compare(0, 8, "bplist00") == 0)
        return textDictionary(parsePropertyList(bytes), fileName, "binary");
    DecodedText decoded = decodeText(bytes);
    if (!decoded.text)
        throw std::runtime_error("The strings file " + fileName + " is not valid " +
                                 decoded.encoding + " text.");
    const std::string &text = *decoded.text;
    if (startsWithMarkup(text))
        return textDictionary(parsePropertyList(text), fileName, "XML");
    return OldStyleParser(text, fileName).parse();
}

} // namespace formats
