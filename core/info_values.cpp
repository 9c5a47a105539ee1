#include "core/info_values.hpp"

#include "core/launch_error.hpp"
#include "core/text.hpp"

#include <cmath>
#include <ctime>

namespace core {

std::string wrongKindReason(const std::string &key, const std::string &expected,
                            const formats::Value &found) {
    return "The Info.plist key " + key + " must be " + expected + ", but it holds " +
           formats::kindName(found) + ".";
}

namespace {

[[noreturn]] void wrongKind(const std::string &key, const std::string &expected,
                            const formats::Value &found) {
    throw LaunchError(kJavaLaunchError, wrongKindReason(key, expected, found));
}

} // namespace

std::optional<std::string> infoText(const formats::Dictionary &info, const std::string &key) {
    const formats::Value *value = info.find(key);
    if (!value)
        return std::nullopt;
    if (auto text = value->asString())
        return *text;
    wrongKind(key, "a text", *value);
}

std::optional<std::vector<std::string>> infoTextList(const formats::Dictionary &info,
                                                     const std::string &key) {
    const formats::Value *value = info.find(key);
    if (!value)
        return std::nullopt;
    const formats::Array *array = value->asArray();
    if (!array)
        wrongKind(key, "a list of texts", *value);
    std::vector<std::string> texts;
    texts.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i) {
        const std::string *text = (*array)[i].asString();
        if (!text)
            throw LaunchError(kJavaLaunchError, "The Info.plist key " + key +
                                                    " must be a list of texts, but entry " +
                                                    std::to_string(i + 1) + " holds " +
                                                    formats::kindName((*array)[i]) + ".");
        texts.push_back(*text);
    }
    return texts;
}

std::optional<formats::Dictionary> infoTextDictionary(const formats::Dictionary &info,
                                                      const std::string &key) {
    const formats::Value *value = info.find(key);
    if (!value)
        return std::nullopt;
    const formats::Dictionary *dictionary = value->asDictionary();
    if (!dictionary)
        wrongKind(key, "a dictionary of texts", *value);
    for (const auto &[entryKey, entryValue] : dictionary->entries())
        if (!entryValue.asString())
            throw LaunchError(kJavaLaunchError,
                              "The Info.plist key " + key +
                                  " must be a dictionary of texts, but its entry " + entryKey +
                                  " holds " + formats::kindName(entryValue) + ".");
    return *dictionary;
}

std::string describeValue(const formats::Value &value) {
    struct Describer {
        std::string operator()(const std::string &text) const { return text; }
        std::string operator()(bool b) const { return b ? "1" : "0"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return shortestDecimal(d); }
        std::string operator()(const formats::Date &date) const {
            // Seconds since 2001-01-01 00:00:00 UTC, shown in UTC.
            const auto seconds = static_cast<std::time_t>(std::floor(date.secondsSince2001)) +
                                 std::time_t{978307200};
            std::tm utc{};
            char buffer[40];
            if (!::gmtime_r(&seconds, &utc) ||
                std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &utc) == 0)
                return "(a date)";
            return buffer;
        }
        std::string operator()(const formats::Data &data) const {
            static const char digits[] = "0123456789abcdef";
            std::string text = "<";
            for (std::size_t i = 0; i < data.bytes.size(); ++i) {
                if (i > 0 && i % 4 == 0)
                    text += ' ';
                text += digits[data.bytes[i] >> 4];
                text += digits[data.bytes[i] & 0xF];
            }
            return text + ">";
        }
        std::string operator()(const formats::Array &array) const {
            std::string text = "(";
            for (std::size_t i = 0; i < array.size(); ++i)
                text += (i > 0 ? ", " : "") + describeValue(array[i]);
            return text + ")";
        }
        std::string operator()(const formats::Dictionary &dictionary) const {
            std::string text = "{";
            for (const auto &[key, entry] : dictionary.entries())
                text += key + " = " + describeValue(entry) + "; ";
            return text + "}";
        }
    };
    return std::visit(Describer{}, value.v);
}

std::optional<std::string> infoDescription(const formats::Dictionary &info,
                                           const std::string &key) {
    const formats::Value *value = info.find(key);
    if (!value)
        return std::nullopt;
    return describeValue(*value);
}

bool infoBoolean(const formats::Dictionary &info, const std::string &key) {
    const formats::Value *value = info.find(key);
    if (!value)
        return false;
    if (auto reading = formats::booleanReading(*value))
        return *reading;
    wrongKind(key, "a boolean, a number or a text", *value);
}

void checkValueKind(const formats::Dictionary &info, const formats::InfoKey &key) {
    switch (key.kind) {
    case formats::ValueKind::Text:
        infoText(info, key.name);
        return;
    case formats::ValueKind::TextList:
        infoTextList(info, key.name);
        return;
    case formats::ValueKind::TextDictionary:
        infoTextDictionary(info, key.name);
        return;
    case formats::ValueKind::Boolean:
        infoBoolean(info, key.name);
        return;
    case formats::ValueKind::Presence:
        return;
    }
}

} // namespace core
