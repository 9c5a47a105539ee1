#include "core/info_values.hpp"

#include "core/launch_error.hpp"

namespace core {

std::string wrongKindReason(const std::string &key, const std::string &expected,
                            const platform::Value &found) {
    return "The Info.plist key " + key + " must be " + expected + ", but it holds " +
           platform::kindName(found) + ".";
}

namespace {

[[noreturn]] void wrongKind(const std::string &key, const std::string &expected,
                            const platform::Value &found) {
    throw LaunchError(kJavaLaunchError, wrongKindReason(key, expected, found));
}

} // namespace

std::optional<std::string> infoText(const platform::Dictionary &info, const std::string &key) {
    const platform::Value *value = info.find(key);
    if (!value)
        return std::nullopt;
    if (auto text = value->asString())
        return *text;
    wrongKind(key, "a text", *value);
}

std::optional<std::vector<std::string>> infoTextList(const platform::Dictionary &info,
                                                     const std::string &key) {
    const platform::Value *value = info.find(key);
    if (!value)
        return std::nullopt;
    const platform::Array *array = value->asArray();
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
                                                    platform::kindName((*array)[i]) + ".");
        texts.push_back(*text);
    }
    return texts;
}

std::optional<platform::Dictionary> infoTextDictionary(const platform::Dictionary &info,
                                                       const std::string &key) {
    const platform::Value *value = info.find(key);
    if (!value)
        return std::nullopt;
    const platform::Dictionary *dictionary = value->asDictionary();
    if (!dictionary)
        wrongKind(key, "a dictionary of texts", *value);
    for (const auto &[entryKey, entryValue] : dictionary->entries())
        if (!entryValue.asString())
            throw LaunchError(kJavaLaunchError,
                              "The Info.plist key " + key +
                                  " must be a dictionary of texts, but its entry " + entryKey +
                                  " holds " + platform::kindName(entryValue) + ".");
    return *dictionary;
}

bool infoBoolean(const platform::Dictionary &info, const std::string &key) {
    const platform::Value *value = info.find(key);
    if (!value)
        return false;
    if (auto reading = platform::booleanReading(*value))
        return *reading;
    wrongKind(key, "a boolean, a number or a text", *value);
}

void checkValueKind(const platform::Dictionary &info, const InfoKey &key) {
    switch (key.kind) {
    case ValueKind::Text:
        infoText(info, key.name);
        return;
    case ValueKind::TextList:
        infoTextList(info, key.name);
        return;
    case ValueKind::TextDictionary:
        infoTextDictionary(info, key.name);
        return;
    case ValueKind::Boolean:
        infoBoolean(info, key.name);
        return;
    case ValueKind::Presence:
        return;
    }
}

} // namespace core
