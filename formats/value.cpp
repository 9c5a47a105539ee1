#include "formats/value.hpp"

#include <climits>

namespace formats {

const Value *Dictionary::find(const std::string &key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

void Dictionary::set(const std::string &key, Value value) {
    auto [it, added] = index_.emplace(key, entries_.size());
    if (added)
        entries_.emplace_back(key, std::move(value));
    else
        entries_[it->second].second = std::move(value);
}

std::string kindName(const Value &value) {
    struct Namer {
        std::string operator()(const std::string &) const { return "a text"; }
        std::string operator()(bool) const { return "a boolean"; }
        std::string operator()(std::int64_t) const { return "an integer"; }
        std::string operator()(double) const { return "a real number"; }
        std::string operator()(const Date &) const { return "a date"; }
        std::string operator()(const Data &) const { return "data"; }
        std::string operator()(const Array &) const { return "a list"; }
        std::string operator()(const Dictionary &) const { return "a dictionary"; }
    };
    return std::visit(Namer{}, value.v);
}

namespace {

// White space as NSScanner's default set sees it: ASCII space and controls 0x09-0x0D.
bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

bool stringBoolValue(const std::string &text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (i == text.size())
        return false;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i == text.size())
        return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int stringIntValue(const std::string &text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > static_cast<long long>(INT_MAX) + 1)
            magnitude = static_cast<long long>(INT_MAX) + 1; // clamp, keep scanning
    }
    if (negative)
        return magnitude > static_cast<long long>(INT_MAX) ? INT_MIN : static_cast<int>(-magnitude);
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

std::optional<bool> booleanReading(const Value &value) {
    if (auto b = std::get_if<bool>(&value.v))
        return *b;
    if (auto i = std::get_if<std::int64_t>(&value.v))
        return *i != 0;
    if (auto d = std::get_if<double>(&value.v))
        return *d != 0.0;
    if (auto s = value.asString())
        return stringBoolValue(*s);
    return std::nullopt;
}

} // namespace formats
