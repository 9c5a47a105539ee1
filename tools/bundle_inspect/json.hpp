// A small JSON value and its writer, for bundle-inspect's --json report.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace inspect::json {

struct Value;
using Array = std::vector<Value>;
// Members in the order they are added.
using Object = std::vector<std::pair<std::string, Value>>;

struct Value {
    std::variant<std::nullptr_t, bool, std::int64_t, std::string, Array, Object> v;

    Value() : v(nullptr) {}
    Value(std::nullptr_t) : v(nullptr) {}
    Value(bool b) : v(b) {}
    Value(int i) : v(static_cast<std::int64_t>(i)) {}
    Value(std::int64_t i) : v(i) {}
    Value(std::size_t i) : v(static_cast<std::int64_t>(i)) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(const char *s) : v(std::string(s)) {}
    Value(Array a) : v(std::move(a)) {}
    Value(Object o) : v(std::move(o)) {}
    // An absent text is null.
    Value(const std::optional<std::string> &s) : v(nullptr) {
        if (s)
            v = *s;
    }
};

// The text of a JSON string literal for `text`, with its quotes. Bytes that are not
// valid UTF-8 become U+FFFD, so the document is always valid UTF-8.
std::string quote(const std::string &text);

// The document, indented by two spaces, ending in a line break.
std::string write(const Value &value);

} // namespace inspect::json
