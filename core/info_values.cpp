#include "core/info_values.hpp"

#include "core/launch_error.hpp"
#include "core/text.hpp"

#include <cmath>
#include <ctime>
#include <stdexcept>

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

// The table's row for a key read as `kind`; null for a key the table does not hold.
const formats::InfoKey *rowReadAs(const std::string &key, formats::ValueKind kind) {
    const formats::InfoKey *row = formats::findInfoKey(key);
    if (row && row->kind != kind)
        throw std::logic_error("The launch reads " + key + " as " + formats::acceptedKinds(kind) +
                               ", but the key table says " + formats::acceptedKinds(row->kind) +
                               ".");
    return row;
}

bool passedOver(const formats::InfoKey *row) {
    return row && row->otherwise == formats::OtherKind::PassedOver;
}

} // namespace

std::optional<std::string> infoText(const formats::Dictionary &info, const std::string &key) {
    const formats::InfoKey *row = rowReadAs(key, formats::ValueKind::Text);
    const formats::Value *value = info.find(key);
    if (!value)
        return std::nullopt;
    if (auto text = value->asString())
        return *text;
    if (passedOver(row))
        return std::nullopt;
    wrongKind(key, "a text", *value);
}

std::optional<std::vector<std::string>> infoTextList(const formats::Dictionary &info,
                                                     const std::string &key) {
    const formats::InfoKey *row = rowReadAs(key, formats::ValueKind::TextList);
    const formats::Value *value = info.find(key);
    if (!value)
        return std::nullopt;
    if (passedOver(row) && !formats::acceptsValue(*row, *value))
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
    const formats::InfoKey *row = rowReadAs(key, formats::ValueKind::TextDictionary);
    const formats::Value *value = info.find(key);
    if (!value)
        return std::nullopt;
    if (passedOver(row) && !formats::acceptsValue(*row, *value))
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
    rowReadAs(key, formats::ValueKind::Description);
    const formats::Value *value = info.find(key);
    if (!value)
        return std::nullopt;
    return describeValue(*value);
}

bool infoBoolean(const formats::Dictionary &info, const std::string &key) {
    const formats::InfoKey *row = rowReadAs(key, formats::ValueKind::Boolean);
    const formats::Value *value = info.find(key);
    if (!value)
        return false;
    if (auto reading = formats::booleanReading(*value))
        return *reading;
    if (passedOver(row))
        return false;
    wrongKind(key, "a boolean, a number or a text", *value);
}

std::optional<std::string> valueKindProblem(const formats::Dictionary &info,
                                            const formats::InfoKey &key) {
    const formats::Value *value = info.find(key.name);
    if (!value || formats::acceptsValue(key, *value))
        return std::nullopt;
    if (key.otherwise == formats::OtherKind::PassedOver)
        return "The Info.plist key " + std::string(key.name) + " must be " +
               formats::acceptedKinds(key.kind) + ", but it holds " + formats::kindName(*value) +
               "; the launch passes it over as if it were absent.";
    // The launch's own reason, from the reader it uses.
    try {
        switch (key.kind) {
        case formats::ValueKind::Text:
            infoText(info, key.name);
            break;
        case formats::ValueKind::TextList:
            infoTextList(info, key.name);
            break;
        case formats::ValueKind::TextDictionary:
            infoTextDictionary(info, key.name);
            break;
        case formats::ValueKind::Boolean:
            infoBoolean(info, key.name);
            break;
        case formats::ValueKind::Presence:
        case formats::ValueKind::Description:
            break;
        }
    } catch (const LaunchError &stopped) {
        return stopped.reason();
    }
    return wrongKindReason(key.name, formats::acceptedKinds(key.kind), *value);
}

} // namespace core
