// Reading Info.plist values by the kind the launcher expects. A value of another kind
// stops the launch with a reason that names the key and the kind expected.
#pragma once

#include "formats/info_keys.hpp"
#include "formats/value.hpp"

#include <optional>
#include <string>
#include <vector>

namespace core {

// The text of a key, or absent when the key is missing.
std::optional<std::string> infoText(const formats::Dictionary &info, const std::string &key);

// A list of texts, or absent when the key is missing.
std::optional<std::vector<std::string>> infoTextList(const formats::Dictionary &info,
                                                     const std::string &key);

// A dictionary of texts, or absent when the key is missing.
std::optional<formats::Dictionary> infoTextDictionary(const formats::Dictionary &info,
                                                      const std::string &key);

// The boolean reading of a key; false when missing.
bool infoBoolean(const formats::Dictionary &info, const std::string &key);

// A value as a log line shows it, whatever its kind: a text as it is, a number in
// decimal, a boolean as 1 or 0, a date, data and collections in Foundation's
// description forms. Absent when the key is missing. Never throws: a value that only a
// log line shows never stops the launch.
std::optional<std::string> infoDescription(const formats::Dictionary &info, const std::string &key);
std::string describeValue(const formats::Value &value);

// Reads the key by its kind and throws as the launch would when its value is of
// another kind; an absent key passes.
void checkValueKind(const formats::Dictionary &info, const formats::InfoKey &key);

// The reason used when a key holds a value of the wrong kind.
std::string wrongKindReason(const std::string &key, const std::string &expected,
                            const formats::Value &found);

} // namespace core
