#include "formats/cache_inputs_list.hpp"

#include <cstdio>
#include <optional>
#include <utility>

namespace formats {

namespace {

// The blanks a stream skips between fields.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view skipBlanks(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return text.substr(at);
}

// One line's entry: a word, a number, the rest of the line.
std::optional<CacheInput> entryOf(std::string_view line) {
    CacheInput input;
    line = skipBlanks(line);
    std::size_t at = 0;
    while (at < line.size() && !isBlank(line[at]))
        ++at;
    if (at == 0)
        return std::nullopt;
    input.fingerprint = std::string(line.substr(0, at));
    line = skipBlanks(line.substr(at));
    at = 0;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
        const auto digit = static_cast<std::uintmax_t>(line[at] - '0');
        if (input.size > (UINTMAX_MAX - digit) / 10)
            return std::nullopt;
        input.size = input.size * 10 + digit;
    }
    if (at == 0)
        return std::nullopt;
    line = skipBlanks(line.substr(at));
    if (line.empty())
        return std::nullopt;
    input.path = std::string(line);
    return input;
}

} // namespace

// Read without streams: the launch reads the list, and the launcher links none.
std::vector<CacheInput> parseCacheInputsList(std::string_view text) {
    std::vector<CacheInput> inputs;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (auto input = entryOf(text.substr(0, end)))
            inputs.push_back(std::move(*input));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return inputs;
}

std::string writeCacheInputsList(const std::vector<CacheInput> &inputs) {
    std::string text;
    for (const CacheInput &input : inputs)
        text += input.fingerprint + ' ' + std::to_string(input.size) + ' ' + input.path + '\n';
    return text;
}

namespace {
constexpr std::string_view kTimeMark = "time:";
} // namespace

CacheInput modificationTimeEntry(std::int64_t seconds, std::uintmax_t size, std::string path) {
    return {std::string(kTimeMark) + std::to_string(seconds), size, std::move(path)};
}

bool isModificationTimeEntry(const CacheInput &input) {
    return input.fingerprint.starts_with(kTimeMark);
}

std::optional<std::int64_t> modificationTimeOf(const CacheInput &input) {
    if (!isModificationTimeEntry(input))
        return std::nullopt;
    std::string_view digits = std::string_view(input.fingerprint).substr(kTimeMark.size());
    const bool negative = digits.starts_with('-');
    if (negative)
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    // Gathered as a negative number, which reaches one further than a positive one.
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (value < (INT64_MIN + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == INT64_MIN)
            return std::nullopt;
        value = -value;
    }
    return value;
}

void Fnv1a::add(std::string_view bytes) {
    for (const char byte : bytes) {
        value_ ^= static_cast<unsigned char>(byte);
        value_ *= 0x100000001b3ULL;
    }
}

std::string Fnv1a::text() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value_));
    return text;
}

std::string sampledFingerprint(std::string_view head, std::string_view tail) {
    Fnv1a hash;
    hash.add(head);
    hash.add(tail);
    return "ends:" + hash.text();
}

} // namespace formats
