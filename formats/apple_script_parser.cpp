#include "formats/apple_script_parser.hpp"

namespace formats {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isSpace(char c) {
    return isBlank(c) || c == '\n' || c == '\r';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A cursor over the source that takes the form's pieces one after another.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    void skipSpace() {
        while (at_ < text_.size() && isSpace(text_[at_]))
            ++at_;
    }
    // At least one space or tab: words must not run together.
    bool separator() {
        std::size_t start = at_;
        while (at_ < text_.size() && isBlank(text_[at_]))
            ++at_;
        return at_ > start;
    }
    bool word(std::string_view expected) {
        if (text_.size() - at_ < expected.size())
            return false;
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (lower(text_[at_ + i]) != expected[i])
                return false;
        std::size_t end = at_ + expected.size();
        // The whole word: "scripts" is not "script".
        if (end < text_.size() && !isSpace(text_[end]))
            return false;
        at_ = end;
        return true;
    }
    // The raw content of a double-quoted literal, escapes still in it.
    std::optional<std::string_view> literal() {
        if (at_ >= text_.size() || text_[at_] != '"')
            return std::nullopt;
        std::size_t start = ++at_;
        while (at_ < text_.size() && text_[at_] != '"') {
            if (text_[at_] == '\\')
                ++at_; // the escaped character, whatever it is
            ++at_;
        }
        if (at_ >= text_.size())
            return std::nullopt; // never closed
        std::string_view content = text_.substr(start, at_ - start);
        ++at_;
        return content;
    }
    bool atEnd() const { return at_ == text_.size(); }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

std::optional<std::string> unescapeAppleScriptString(std::string_view content) {
    std::string value;
    value.reserve(content.size());
    for (std::size_t i = 0; i < content.size(); ++i) {
        char c = content[i];
        if (c == '\0' || c == '"')
            return std::nullopt;
        if (c != '\\') {
            value += c;
            continue;
        }
        if (++i == content.size())
            return std::nullopt;
        switch (content[i]) {
        case '\\':
            value += '\\';
            break;
        case '"':
            value += '"';
            break;
        case 'n':
            value += '\n';
            break;
        case 'r':
            value += '\r';
            break;
        case 't':
            value += '\t';
            break;
        default:
            return std::nullopt;
        }
    }
    return value;
}

std::optional<std::string> privilegedShellCommand(std::string_view source) {
    Reader reader(source);
    reader.skipSpace();
    if (!reader.word("do") || !reader.separator() || !reader.word("shell") || !reader.separator() ||
        !reader.word("script") || !reader.separator())
        return std::nullopt;
    std::optional<std::string_view> content = reader.literal();
    if (!content)
        return std::nullopt;
    if (!reader.separator() || !reader.word("with") || !reader.separator() ||
        !reader.word("administrator") || !reader.separator() || !reader.word("privileges"))
        return std::nullopt;
    reader.skipSpace();
    if (!reader.atEnd())
        return std::nullopt;
    return unescapeAppleScriptString(*content);
}

} // namespace formats
