#include "formats/info_keys.hpp"

#include <algorithm>

namespace formats {

const InfoKey *findInfoKey(std::string_view name) {
    const auto *row = std::find_if(kInfoKeys.begin(), kInfoKeys.end(),
                                   [name](const InfoKey &key) { return key.name == name; });
    return row == kInfoKeys.end() ? nullptr : row;
}

bool acceptsValue(const InfoKey &key, const Value &value) {
    switch (key.kind) {
    case ValueKind::Text:
        return value.asString() != nullptr;
    case ValueKind::TextList:
        if (const Array *array = value.asArray())
            return std::all_of(array->begin(), array->end(),
                               [](const Value &entry) { return entry.asString() != nullptr; });
        return false;
    case ValueKind::TextDictionary:
        if (const Dictionary *dictionary = value.asDictionary())
            return std::all_of(
                dictionary->entries().begin(), dictionary->entries().end(),
                [](const auto &entry) { return entry.second.asString() != nullptr; });
        return false;
    case ValueKind::Boolean:
        return booleanReading(value).has_value();
    case ValueKind::Presence:
    case ValueKind::Description:
        return true;
    }
    return false;
}

const char *acceptedKinds(ValueKind kind) {
    switch (kind) {
    case ValueKind::Text:
        return "a text";
    case ValueKind::TextList:
        return "a list of texts";
    case ValueKind::TextDictionary:
        return "a dictionary of texts";
    case ValueKind::Boolean:
        return "a boolean, a number or a text";
    case ValueKind::Presence:
    case ValueKind::Description:
        return "any value";
    }
    return "any value";
}

} // namespace formats
