// Reading Info.plist values by the kinds the key table (formats/info_keys.hpp) says the
// launch accepts. A value of another kind stops the launch with a reason that names
// the key and the kinds expected, or, for a key the table says is passed over, reads
// as absent. A reader asked for a key the table reads as another kind throws
// std::logic_error: the steps read each key as the table says.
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

// What bundle-inspect says of the key's value when the launch does not accept its
// kind: the launch's own reason when it stops, a sentence saying it is passed over
// otherwise. Absent when the key is absent or its value accepted.
std::optional<std::string> valueKindProblem(const formats::Dictionary &info,
                                            const formats::InfoKey &key);

// The reason used when a key holds a value of the wrong kind.
std::string wrongKindReason(const std::string &key, const std::string &expected,
                            const formats::Value &found);

} // namespace core
