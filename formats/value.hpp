// The property-list value type: what an Info.plist, a strings file or the user's
// defaults hold, converted once from the parser's nodes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace formats {

struct Value;

using Array = std::vector<Value>;

// A dictionary keeps the key order of the file it was read from; callers must not
// depend on that order where the launcher defines none.
class Dictionary {
  public:
    using Entry = std::pair<std::string, Value>;

    const Value *find(const std::string &key) const;
    bool contains(const std::string &key) const { return find(key) != nullptr; }
    // Replaces the value of an existing key, or appends a new entry.
    void set(const std::string &key, Value value);
    const std::vector<Entry> &entries() const { return entries_; }
    std::size_t size() const;
    bool empty() const;

  private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_; // key -> position in entries_
};

struct Date {
    double secondsSince2001 = 0; // the property-list epoch
};

struct Data {
    std::vector<std::uint8_t> bytes;
};

struct Value {
    std::variant<std::string, bool, std::int64_t, double, Date, Data, Array, Dictionary> v;

    Value() : v(std::string()) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(const char *s) : v(std::string(s)) {}
    Value(bool b) : v(b) {}
    Value(int i) : v(static_cast<std::int64_t>(i)) {}
    Value(std::int64_t i) : v(i) {}
    Value(double d) : v(d) {}
    Value(Date d) : v(d) {}
    Value(Data d) : v(std::move(d)) {}
    Value(Array a) : v(std::move(a)) {}
    Value(Dictionary d) : v(std::move(d)) {}

    const std::string *asString() const { return std::get_if<std::string>(&v); }
    const Array *asArray() const { return std::get_if<Array>(&v); }
    const Dictionary *asDictionary() const { return std::get_if<Dictionary>(&v); }
};

inline std::size_t Dictionary::size() const {
    return entries_.size();
}
inline bool Dictionary::empty() const {
    return entries_.empty();
}

// The kind of a value in words, for error messages: "a text", "a list", ...
std::string kindName(const Value &value);

// Foundation's boolValue on any property-list value: a boolean is itself, a number is
// true when not zero, a text by the leading-character rule. Other kinds have no
// boolean reading: std::nullopt.
std::optional<bool> booleanReading(const Value &value);

// NSString boolValue: skip white space, then one optional sign, then any zeros; the
// text is true when the next character is Y, y, T, t or a digit 1-9.
bool stringBoolValue(const std::string &text);

// NSString intValue: white space, optional sign, decimal digits, clamped to int.
int stringIntValue(const std::string &text);

} // namespace formats
