// A strict reader of the JSON that bundle-inspect --json prints, so the tests can take
// the report apart (and know it is well-formed JSON).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tools_test {

struct Json {
    using Array = std::vector<Json>;
    using Object = std::map<std::string, Json>;
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> v;

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(v); }
    // Each accessor throws std::runtime_error when the value is of another kind or the
    // member is missing.
    const Json &operator[](const std::string &member) const;
    const Json &operator[](std::size_t index) const;
    const std::string &text() const;
    bool boolean() const;
    double number() const;
    const Array &array() const;
    const Object &object() const;
    std::vector<std::string> texts() const; // an array of texts
};

// Throws std::runtime_error, with the offset, when the text is not one JSON document.
Json parseJson(const std::string &text);

// The texts of the problems of a bundle-inspect report, in order.
std::vector<std::string> problemTexts(const Json &report);

} // namespace tools_test
